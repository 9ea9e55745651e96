/*
 * Checks the layout arithmetic against rectangles worked out by hand. The tests place rectangles
 * through anchors, pivot, position and size, set a window size, and read the result in canvas
 * units or in window pixels, which differ by the canvas's scale factor. No frame is stepped
 * between a change and the reading, so the layout has to be up to date whenever it is asked for.
 * The last test takes the same path from scene data instead of code.
 */
#include <cmath>

#include "UiFixture.h"

namespace kal::test {
namespace {

// Compares with a small tolerance because scaling and anchor fractions are float arithmetic. The
// text names the failing case, as all of them share these four checks.
void ExpectRect(const UiRect& r, float x, float y, float w, float hgt, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3) << what;
    EXPECT_NEAR(r.y, y, 1e-3) << what;
    EXPECT_NEAR(r.width, w, 1e-3) << what;
    EXPECT_NEAR(r.height, hgt, 1e-3) << what;
}

// A rectangle placed on the canvas, checked in canvas units at two window sizes. The canvas is
// 640 x 360 units at both 640 x 360 and 1280 x 720 (scale 1 and 2).
struct PlaceCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    UiRect expected;
};

TEST_F(UiTest, AnchorsAndPivotsPlaceRectanglesAtTwoWindowSizes) {
    // The pivot point is the anchor point plus the position, and the size is the anchor span plus
    // the size field. Top-right corner: anchor (640, 360) plus (-10, -10) is (630, 350), less the
    // whole size gives (530, 300). Stretched with margins: 640 - 20 = 620 wide, centred, so it
    // starts at x = 10.
    const PlaceCase cases[] = {
        {"centre, middle pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {270, 155, 100, 50}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {530, 300, 100, 50}},
        {"bottom-left, pivot top-right", {0, 0}, {0, 0}, {1, 1}, {100, 100}, {40, 20}, {60, 80, 40, 20}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 620, 320}},
        {"top strip, 30 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {0, 330, 640, 30}},
        {"left half, moved right", {0, 0}, {0.5f, 1}, {0, 0.5f}, {5, 0}, {0, 0}, {5, 0, 320, 360}},
    };
    GameObject* canvas = MakeCanvas();
    for (const auto& c : cases) {
        RectTransform* rt = MakeRect(canvas, c.what, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        for (int scale : {1, 2}) {
            // The same rectangle is read at both sizes. Its canvas rectangle must not change,
            // while its screen rectangle doubles.
            ui.SetWindowSize(640 * scale, 360 * scale);
            const std::string what = std::string(c.what) + " at scale " + std::to_string(scale);
            ExpectRect(rt->CanvasRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, what);
            const float s = float(scale);
            ExpectRect(rt->ScreenRect(), c.expected.x * s, c.expected.y * s, c.expected.width * s,
                       c.expected.height * s, what);
        }
    }
}

TEST_F(UiTest, AnotherWindowShapeWidensTheCanvasAndKeepsCornersAnchored) {
    GameObject* canvas = MakeCanvas();
    RectTransform* corner = MakeRect(canvas, "Corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
    RectTransform* full = MakeRect(canvas, "Full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui.SetWindowSize(1280, 540);  // wider than 16:9
    const float scale = canvas->GetComponent<Canvas>()->ScaleFactor();
    // Half way (in log terms) between the width ratio 2 and the height ratio 1.5.
    EXPECT_NEAR(scale, std::sqrt(2.0f * 1.5f), 1e-4);
    // The scale is about 1.732, so the canvas becomes roughly 739 x 312 units: wider than the
    // reference 640 but lower than 360. Multiplied back by the scale, it has to fill the window
    // exactly.
    const Vec2 size = canvas->GetComponent<Canvas>()->Size();
    EXPECT_NEAR(size.x * scale, 1280, 1e-2);
    EXPECT_NEAR(size.y * scale, 540, 1e-2);
    ExpectRect(full->ScreenRect(), 0, 0, 1280, 540, "stretched covers the window");
    const UiRect r = corner->ScreenRect();
    // The 10-unit margin is in canvas units, so on screen it grows with the scale to about 17.3
    // pixels.
    EXPECT_NEAR(r.x + r.width, 1280 - 10 * scale, 1e-2);
    EXPECT_NEAR(r.y + r.height, 540 - 10 * scale, 1e-2);
    EXPECT_NEAR(r.width, 100 * scale, 1e-2);
}

TEST_F(UiTest, AShrinkToFitCanvasKeepsTheWholeReferenceSizeInAnyWindowShape) {
    GameObject* go = MakeCanvas();
    Canvas* canvas = go->GetComponent<Canvas>();
    canvas->shrinkToFit = true;
    // Each expected scale equals the smaller of w / 640 and h / 360. For 1280 x 540 these are 2
    // and 1.5; the blended 1.732 would leave only 312 units of height, so 1.5 is used and the
    // canvas is about 853 x 360.
    const struct {
        int w, h;
        float scale;  // the blended scale unless one side would be left too small
    } cases[] = {
        {1280, 720, 2.0f},            // the reference shape: as blended
        {720, 1280, 720.0f / 640},    // a tall phone: the width decides
        {2400, 1080, 1080.0f / 360},  // a very wide phone: the height decides
        {1280, 540, 1.5f},            // wider than 16:9: the height decides
        {1280, 800, 2.0f},            // 16:10: the width decides
    };
    for (const auto& c : cases) {
        ui.SetWindowSize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4);
        // The small slack absorbs float rounding when the window size is divided by the scale.
        EXPECT_GE(canvas->Size().x, 640 - 1e-2);
        EXPECT_GE(canvas->Size().y, 360 - 1e-2);
    }
}

TEST_F(UiTest, NestedRectanglesFollowTheirParentAndPositionsRoundTrip) {
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100});
    // The child is anchored along the panel's bottom edge, y = 130. Its width is 200 - 20 = 180,
    // centred on x = 420, so it starts at 330, and its bottom is 130 + 10 = 140.
    RectTransform* child = MakeRect(panel->gameObject, "Child", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 30});
    ExpectRect(panel->CanvasRect(), 320, 130, 200, 100, "panel");
    ExpectRect(child->CanvasRect(), 330, 140, 180, 30, "child");
    EXPECT_EQ(child->LocalPosition(), Vec2(0, -40));  // own pivot (420, 140) against the panel's (420, 180)

    child->SetPosition({100, 200});
    EXPECT_NEAR(child->Position().x, 100, 1e-4);
    EXPECT_NEAR(child->Position().y, 200, 1e-4);
    child->SetLocalPosition({5, 6});
    EXPECT_NEAR(child->LocalPosition().x, 5, 1e-4);
    EXPECT_NEAR(child->LocalPosition().y, 6, 1e-4);
    // The child is stretched across a panel 200 wide, so a width of 50 corresponds to a size field
    // of -150. The setter has to allow for the anchor span and not just store the number.
    child->SetSize({50, 60});
    EXPECT_NEAR(child->CanvasRect().width, 50, 1e-4);
    EXPECT_NEAR(child->CanvasRect().height, 60, 1e-4);

    // Moving the parent moves the child with it.
    const Vec2 before = child->Position();
    // None of the child's own fields change here; its new position comes entirely from the parent.
    panel->anchoredPosition += Vec2(7, 8);
    EXPECT_NEAR(child->Position().x, before.x + 7, 1e-4);
    EXPECT_NEAR(child->Position().y, before.y + 8, 1e-4);
}

TEST_F(UiTest, ScreenPointsConvertToCanvasPoints) {
    GameObject* canvas = MakeCanvas();
    RectTransform* area = MakeRect(canvas, "Area", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui.SetWindowSize(1280, 720);
    Vec2 world, local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(*area, {200, 100}, world));
    EXPECT_EQ(world, Vec2(100, 50));
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, {200, 100}, local));
    // The area covers the left half of the canvas, 320 x 360 units, with its pivot at (160, 180).
    // Local points are measured from that pivot, so canvas point (100, 50) becomes (-60, -130).
    EXPECT_EQ(local, Vec2(100 - 160, 50 - 180));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*area, {600, 700}));
    // The area's right edge is at canvas x = 320, which is window x = 640. So 600 is inside and
    // 700 is not.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*area, {700, 700}));

    // Not below a canvas: no conversion.
    GameObject* loose = h.world.CreateObject("Loose");
    auto* rt = loose->AddComponent<RectTransform>();
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, {1, 1}, world));
}

TEST_F(UiTest, WidgetsFromSceneDataLayOutTheSame) {
    h.assets.AddTemplate(R"({
        "name": "Hud",
        "components": [{"type": "Canvas"}],
        "children": [{
            "name": "Money",
            "components": [
                {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                 "anchoredPosition": [-4, -4], "sizeDelta": [120, 20]},
                {"type": "Text", "text": "R$ 500", "fontSize": 16, "alignment": "UpperRight",
                 "color": [1, 1, 0, 1]}
            ]
        }]
    })");
    GameObject* hud = h.world.Instantiate("Hud");
    ASSERT_NE(hud, nullptr);
    Transform* money = hud->transform.Find("Money");
    ASSERT_NE(money, nullptr);
    auto* text = money->gameObject->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->alignment, TextAnchor::UpperRight);
    EXPECT_EQ(text->color, Color(1, 1, 0, 1));
    // The top-right corner sits 4 units in from (640, 360), at (636, 356). Taking off 120 x 20
    // gives (516, 336).
    ExpectRect(money->gameObject->GetComponent<RectTransform>()->CanvasRect(), 516, 336, 120, 20, "money");

    // An unknown alignment name is rejected when the template is added, before any object is made
    // from it.
    EXPECT_THROW(h.assets.AddTemplate(R"({"name": "Bad", "components": [{"type": "Text", "alignment": "Middle"}]})"),
                 AssetError);
}

}  // namespace
}  // namespace kal::test
