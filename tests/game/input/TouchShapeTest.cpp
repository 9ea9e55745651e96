// The generated pictures of the touch layout: a disc, a ring and a rounded card.
#include "InputFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/input/TouchShape.h"

namespace kal::test {
namespace {

// Creates touch shapes on UI images in a running world and checks what lands in the image's
// sprite. Components go onto an inactive object, so the shape or picture name is set before
// activation. One test then samples the alpha of the generated pixels, and the other expects no
// sprite for a name that climbs out of its folder.
struct ShapeCase {
    const char* shape;
    uint8_t centre, edgeMiddle, corner;  // alpha of the centre, the middle of the left edge, a corner
};

TEST_F(InputSystemTest, ShapesCoverWhatTheirNamesSay) {
    const ShapeCase cases[] = {
        {"circle", 255, 255, 0},
        {"ring", 0, 255, 0},
        {"rounded", 255, 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        GameObject* go = h->world.CreateObject("Shape", &touchObject->transform);
        go->SetActive(false);
        go->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        auto* image = go->AddComponent<Image>();
        go->AddComponent<TouchShape>()->shape = c.shape;
        go->SetActive(true);
        ASSERT_NE(image->sprite, nullptr);
        const Texture& t = *image->sprite;
        // Four bytes make a pixel and alpha is the last, so in a texture 64 wide the pixel (3, 32)
        // has its alpha at byte (32 * 64 + 3) * 4 + 3 = 8207.
        auto alpha = [&](int x, int y) { return t.Pixels()[(static_cast<size_t>(y) * t.Width() + x) * 4 + 3]; };
        EXPECT_EQ(alpha(t.Width() / 2, t.Height() / 2), c.centre);
        EXPECT_EQ(alpha(3, t.Height() / 2), c.edgeMiddle);
        EXPECT_EQ(alpha(0, 0), c.corner);
        h->world.Destroy(go);
    }
}

TEST_F(InputSystemTest, APictureNameMustBeAPlainFileName) {
    GameObject* go = h->world.CreateObject("Picture", &touchObject->transform);
    go->SetActive(false);
    auto* image = go->AddComponent<Image>();
    go->AddComponent<TouchShape>()->picture = "../../../etc/passwd";
    go->SetActive(true);
    EXPECT_EQ(image->sprite, nullptr);
}

}  // namespace
}  // namespace kal::test
