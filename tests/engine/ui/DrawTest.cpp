// Drawing through a real GL context (SDL's offscreen driver): colours land where the layout says.
#include <cstdlib>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScrollView.h"

namespace kal::test {
namespace {

// Holds a world with a camera and a canvas, drawn into a hidden window. The harness is declared
// before the two modules, so the world is destroyed after them.
class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponents();
        RegisterRenderComponents();
        RenderOptions o;
        o.windowWidth = 1280;
        o.windowHeight = 720;
        o.hidden = true;
        o.vsync = false;
        o.windowed = true;
        render = std::make_unique<RenderModule>(o);
        std::string error;
        // A failed open leaves SetUp at this point with ui and canvas still null. The test body is
        // then skipped but TearDown still runs, so it has to cope with a half-built fixture.
        ASSERT_TRUE(render->Open(error)) << error;
        ui = std::make_unique<UiModule>(h.world, UiModule::Options{.draw = true, .readDevices = false});
        h.world.AddModule(ui.get());
        h.world.AddModule(render.get());
        GameObject* cam = h.world.CreateObject("Main Camera");
        // Half blue reads back as about (0, 0, 128), which is the value the pixel checks expect
        // wherever nothing is drawn.
        cam->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0.5f, 1);
        canvas = h.world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        // The objects go first, while both modules still exist, and the render module leaves the
        // world before it is freed.
        h.world.DestroyAll();
        ui.reset();
        if (render) h.world.RemoveModule(render.get());
        render.reset();
    }
    // A rectangle in canvas units (the canvas is 640 x 360 on the 1280 x 720 window).
    Image* Box(const char* name, UiRect r, Color c, GameObject* parent = nullptr) {
        GameObject* go = h.world.CreateObject(name, &(parent ? parent : canvas)->transform);
        auto* rt = go->AddComponent<RectTransform>();
        // With anchors and pivot all at the lower-left corner, r reads directly as left, bottom,
        // width and height from the parent's lower-left corner.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        auto* image = go->AddComponent<Image>();
        image->color = c;
        return image;
    }
    // Pixel at window point (x, y), y counted from the bottom like the UI.
    static std::array<int, 3> At(const FramePixels& f, int x, int y) {
        // Rows of the captured frame count from the top, so y = 0 maps to row 719 of 720. The
        // alpha byte is dropped.
        const uint8_t* p = f.At(x, f.height - 1 - y);
        return {p[0], p[1], p[2]};
    }
    static void ExpectPixel(const FramePixels& f, int x, int y, std::array<int, 3> want, const char* what) {
        const auto got = At(f, x, y);
        // One step of tolerance is needed because half intensity is 127.5 and may round either
        // way.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1) << what << " channel " << i;
    }
    Harness h;
    std::unique_ptr<RenderModule> render;
    std::unique_ptr<UiModule> ui;
    GameObject* canvas = nullptr;
};

TEST_F(UiDrawTest, ImagesTextAndClippingLandWhereTheLayoutSays) {
    Box("Red", {10, 10, 100, 50}, {1, 0, 0, 1});
    // In window pixels the red box spans x 20..220 and this one 120..320, so x = 180 tests
    // blending over red and x = 280 tests blending over the background.
    Box("HalfGreen", {60, 10, 100, 50}, {0, 1, 0, 0.5f});  // over the red's right half
    Box("Invisible", {300, 10, 50, 50}, {1, 1, 1, -1});    // a faded-out highlight
    auto picture = std::make_shared<Texture>(2, 1, std::vector<uint8_t>{255, 255, 0, 255, 0, 255, 255, 255});
    // Without smoothing the two texels stay flat when stretched over 200 window pixels, yellow for
    // x 800..900 and cyan for 900..1000, so the samples at 820 and 980 give pure colours.
    picture->smooth = false;
    Box("Picture", {400, 10, 100, 50}, Color::White())->sprite = picture;
    Image* clipper = Box("Clip", {200, 200, 50, 50}, {0.2f, 0.2f, 0.2f, 1});
    // The image has zero alpha, so it adds no colour of its own and the bright pixels counted
    // later come from the text.
    Image* textBox = Box("Label", {10, 280, 300, 60}, {0, 0, 0, 0});
    auto* text = textBox->gameObject->AddComponent<Text>();
    text->text = "Tarefa não concluída!";
    text->fontSize = 24;
    text->color = Color::White();
    // A clipped child of a scroll view viewport: only its part inside (200..250) shows.
    GameObject* view = clipper->gameObject;
    view->AddComponent<ScrollView>();
    Box("Inner", {0, 0, 200, 50}, {1, 1, 1, 1}, view)->Rect()->anchoredPosition = {0, 0};

    h.Step();
    const FramePixels f = render->ReadPixels();
    ASSERT_EQ(f.width, 1280);
    ASSERT_EQ(f.height, 720);
    ExpectPixel(f, 40, 40, {255, 0, 0}, "red alone");
    ExpectPixel(f, 180, 40, {128, 128, 0}, "green at half alpha over red");
    // Half of full green gives 128, and the background's blue of 128 is halved to 64.
    ExpectPixel(f, 280, 40, {0, 128, 64}, "green at half alpha over the background");
    ExpectPixel(f, 650, 40, {0, 0, 128}, "a negative alpha draws nothing");
    ExpectPixel(f, 820, 60, {255, 255, 0}, "left texel of the picture");
    ExpectPixel(f, 980, 60, {0, 255, 255}, "right texel of the picture");
    ExpectPixel(f, 450, 450, {255, 255, 255}, "inner image inside the viewport");
    // Inner is 200 units wide and would reach window x = 800, but the viewport ends at 500. The
    // sample at 550 therefore shows background only if the clip works.
    ExpectPixel(f, 550, 450, {0, 0, 128}, "inner image clipped away");
    // The text's glyphs: some bright pixels in the label's upper-left area, none far right.
    int bright = 0, below = 0;
    // The label covers window rows 560..680. The scan starts 20 rows lower so that glyphs hanging
    // out of the bottom are counted separately; the background has no red, so a high red value
    // means text.
    for (int y = 540; y < 700; ++y)
        for (int x = 10; x < 640; ++x)
            if (At(f, x, y)[0] > 200) ++(y >= 560 ? bright : below);
    EXPECT_GT(bright, 300);
    EXPECT_EQ(below, 0) << "upper-left text stays inside its rectangle";
    // The canvas carries seven boxes, so at one quad a box a count above 20 needs the glyphs as
    // well.
    EXPECT_GT(ui->LastQuadCount(), 20);
    // The screenshot is written only when the environment variable is set; a normal run leaves no
    // file behind.
    if (const char* shot = std::getenv("KAL_UI_SHOT")) {
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot(shot, error)) << error;
    }
}

// A text is laid out once and drawn from its cached glyphs: every change of what it depends on
// shows in the next frame, the colour included.
TEST_F(UiDrawTest, ALabelRedrawsWhenItsTextSizeRectangleOrColourChange) {
    Image* box = Box("Label", {10, 100, 300, 60}, {0, 0, 0, 0});
    auto* text = box->gameObject->AddComponent<Text>();
    text->text = "Olá";
    text->fontSize = 20;
    text->color = Color::White();
    // The bounds start inside out, so the first bright pixel sets all four. A frame without ink
    // keeps x1 and y1 at -1.
    struct Ink {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, red = 0, white = 0;
    };
    // Steps one frame and measures what it drew, so a change made between two calls has exactly
    // one frame to show up.
    auto frame = [&] {
        h.Step();
        const FramePixels f = render->ReadPixels();
        Ink ink;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const auto p = At(f, x, y);
                // The background and the faint edges of glyphs fall below this limit, which keeps
                // the measured bounds steady from frame to frame.
                if (p[0] < 128) continue;
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
                // White and red ink both have a high red channel, so green tells them apart.
                // Glyphs still drawn in the old colour after the change to red would count as
                // white.
                ++(p[1] > 128 ? ink.white : ink.red);
            }
        return ink;
    };
    const Ink first = frame();
    ASSERT_GT(first.white, 50);
    EXPECT_EQ(frame().x1, first.x1) << "an unchanged label draws the same";
    text->text = "Olá, mundo";
    const Ink longer = frame();
    EXPECT_GT(longer.x1, first.x1 + 40);
    text->fontSize = 30;
    const Ink larger = frame();
    EXPECT_GT(larger.y1 - larger.y0, longer.y1 - longer.y0 + 10);
    box->Rect()->anchoredPosition = {200, 100};
    const Ink moved = frame();
    EXPECT_NEAR(moved.x0 - larger.x0, 380, 2) << "190 canvas units at two window pixels each";
    text->color = Color(1, 0, 0, 1);
    const Ink red = frame();
    EXPECT_EQ(red.white, 0);
    EXPECT_GT(red.red, 50);
}

}  // namespace
}  // namespace kal::test

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Picture.h"

namespace kal::test {
namespace {

TEST(UiPicture, ImagesLoadPicturesBelowTheAssetDirectoryOnly) {
    RegisterUiComponents();
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "pictures");
    Picture p{1, 1, {10, 20, 30, 255}};
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(p, png, error)) << error;
    std::ofstream(dir.Path() / "pictures" / "Logo.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // This is a valid picture that really exists in the asset root. The two cases that lead to it,
    // through \"..\" and by absolute path, must therefore be refused for their path and not for a
    // missing or broken file.
    std::ofstream(dir.Path() / "Outside.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    Harness h;
    Assets assets(dir.Str());
    h.world.SetAssets(&assets);
    // Four of the five cases are meant to fail, so the log is silenced while they run.
    log::SetQuiet(true);
    const std::string absolute = dir.Str() + "/Outside.png";
    const struct {
        const char* path;
        bool loads;
    } cases[] = {
        {"pictures/Logo.png", true}, {"pictures/Missing.png", false}, {"pictures/../Outside.png", false},
        {"../Outside.png", false},   {absolute.c_str(), false},
    };
    for (const auto& c : cases) {
        GameObject* go = h.world.CreateObject("Picture");
        // The object stays inactive until the path is filled in, so the image already has its
        // picture name when it first becomes active. The sprite is checked right after activation,
        // without a step.
        go->SetActive(false);
        auto* image = go->AddComponent<Image>();
        image->picture = c.path;
        go->SetActive(true);
        EXPECT_EQ(image->sprite != nullptr, c.loads) << c.path;
        if (image->sprite) {
            EXPECT_EQ(image->sprite->Width(), 1);
            // Byte 1 is the green channel of the single pixel. Finding 20 there shows that the
            // encoded file was decoded, not just that some sprite was created.
            EXPECT_EQ(image->sprite->Pixels()[1], 20);
        }
    }
    log::SetQuiet(false);
}

}  // namespace
}  // namespace kal::test
