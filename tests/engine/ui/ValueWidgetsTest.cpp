/*
 * Checks sliders, scrollbars and scroll views in both directions: a value turning into rectangles,
 * and pointer events turning back into a value. The widget trees come from JSON templates or from
 * the fixture's helpers, and the tests compare CanvasRect() with hand-worked canvas coordinates in
 * which y grows upwards. Pointer input goes straight to ui.Events(), since the fixture's module
 * reads no devices. The list tests share a fixture that fills a scroll view with five button rows
 * and records which of them were clicked.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"

namespace kal::test {
namespace {

// The usual progress-bar layout: "Background", then "Fill Area/Fill" over it, 200 x 20 at
// canvas (220..420, 170..190).
const char* kBar = R"({
    "name": "Bar",
    "components": [{"type": "Canvas"}],
    "children": [{
        "name": "Slider",
        "components": [{"type": "RectTransform", "sizeDelta": [200, 20]}, {"type": "Slider", "value": 0.25}],
        "children": [
            {"name": "Background", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": [0.895, 0.797, 0.585, 1]}]},
            {"name": "Fill Area", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
             "children": [{"name": "Fill", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": [0.836, 0.746, 0.55, 1]}]}]}
        ]
    }]
})";

TEST_F(UiTest, SliderValueIsClampedAndShownThroughTheFill) {
    h.assets.AddTemplate(kBar);
    GameObject* bar = h.world.Instantiate("Bar");
    auto* slider = bar->transform.Find("Slider")->gameObject->GetComponent<Slider>();
    auto* fill = bar->transform.Find("Slider/Fill Area/Fill")->gameObject->GetComponent<RectTransform>();
    std::vector<float> seen;
    slider->AddListener([&](float v) { seen.push_back(v); });

    // The template gives the fill no width of its own (both x anchors at 0, sizeDelta 0), so 50 =
    // 0.25 x 200 can only come from the slider. No Step() has run yet.
    EXPECT_FLOAT_EQ(fill->CanvasRect().width, 50) << "the value from the data shows at once";
    const struct {
        // What is passed in, what Value() must return and the resulting width out of 200. 1.7 is
        // cut to 1 and fills the bar; -3 is cut to 0 and empties it.
        float set, value, fillWidth;
    } cases[] = {{0.5f, 0.5f, 100}, {1.7f, 1, 200}, {-3, 0, 0}, {0.1f, 0.1f, 20}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.set;
        EXPECT_NEAR(fill->CanvasRect().width, c.fillWidth, 1e-3) << c.set;
        EXPECT_FLOAT_EQ(fill->CanvasRect().x, 220) << "the fill grows from the left edge";
    }
    // Listeners get the value after clamping, 1 for 1.7 and 0 for -3, once for each SetValue().
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0, 0.1f}));

    // A value written straight into the field shows after the next layout.
    slider->value = 0.75f;
    h.Step();
    EXPECT_NEAR(fill->CanvasRect().width, 150, 1e-3);

    // Pressing and dragging set the value from the pointer.
    ui.Events().PointerDown(0, {270, 180});
    // The value is the pointer's share of the width: (270 - 220) / 200 = 0.25, and 400 below gives
    // 180 / 200 = 0.9.
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-5);
    ui.Events().PointerMove(0, {400, 180});
    EXPECT_NEAR(slider->Value(), 0.9f, 1e-5);
    // 600 lies well past the right edge at 420. The slider pressed first keeps the drag, and the
    // value stops at 1.
    ui.Events().PointerMove(0, {600, 180});
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    ui.Events().PointerUp(0, {600, 180});

    // If the tap at x 240 still counted, the value would drop to 20 / 200 = 0.1.
    slider->interactable = false;
    Tap({240, 180});
    EXPECT_FLOAT_EQ(slider->Value(), 1) << "a progress bar ignores the finger";
}

TEST_F(UiTest, ScrollbarHandleSpansSizeAndFollowsTheValue) {
    GameObject* canvas = MakeCanvas();
    // A vertical bar 20 x 200 at canvas (310..330, 80..280).
    RectTransform* barRect = MakeRect(canvas, "Scrollbar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 200});
    RectTransform* area = MakeRect(barRect->gameObject, "Sliding Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* handle = MakeRect(area->gameObject, "Handle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    handle->gameObject->AddComponent<Image>();
    barRect->gameObject->AddComponent<Image>();  // the track catches presses too
    auto* bar = barRect->gameObject->AddComponent<Scrollbar>();
    // Nothing here assigns handleRect. The names "Sliding Area" and "Handle", and building both
    // before the Scrollbar is added, are what let it be filled in by now.
    ASSERT_EQ(bar->handleRect.Get(), handle) << "found by its usual path";

    // The handle is size x 200 high and its bottom is 80 + value x (1 - size) x 200: value 0.5 and
    // size 0.5 give 80 + 50 = 130. At size 1 there is no travel left, so value 0.3 stays at 80.
    // The last case is clamped to value 1 and size 0, an empty handle at the top edge, 280.
    const struct {
        float value, size, bottom, height;
    } cases[] = {{0, 0.2f, 80, 40}, {1, 0.2f, 240, 40}, {0.5f, 0.5f, 130, 100}, {0.3f, 1, 80, 200}, {2, -1, 280, 0}};
    for (const auto& c : cases) {
        bar->SetSize(c.size);
        bar->SetValue(c.value);
        EXPECT_NEAR(handle->CanvasRect().y, c.bottom, 1e-3) << c.value << " " << c.size;
        EXPECT_NEAR(handle->CanvasRect().height, c.height, 1e-3) << c.value << " " << c.size;
    }

    // Dragging the handle keeps the grab point under the finger.
    bar->SetSize(0.2f);
    bar->SetValue(0);  // handle at 80..120
    ui.Events().PointerDown(0, {320, 90});
    EXPECT_FLOAT_EQ(bar->value, 0) << "a press on the handle does not move it";
    ui.Events().PointerMove(0, {320, 170});  // up by 80 of the 160 the handle can travel
    // Only the distance dragged counts: 80 / 160 = 0.5. A handle centred on the finger would have
    // its bottom at 150 and give 70 / 160, about 0.44.
    EXPECT_NEAR(bar->value, 0.5f, 1e-4);
    ui.Events().PointerUp(0, {320, 170});
    // A press on the track centres the handle there.
    ui.Events().PointerDown(0, {320, 260});
    // The handle now covers 160..200, so 260 is on the bare track. Centred there its bottom is at
    // 240, the very end of its travel; a higher press could not be centred.
    ui.Events().PointerUp(0, {320, 260});
    EXPECT_NEAR(handle->CanvasRect().Center().y, 260, 1e-3);
}

// A list view 200 x 100 at canvas (220..420, 130..230), rows 40 high, 10 apart, each a button.
const char* kList = R"({
    "name": "List",
    "components": [{"type": "Canvas"}],
    "children": [{
        "name": "Scroll",
        "components": [
            {"type": "RectTransform", "sizeDelta": [200, 100]},
            {"type": "Image"},
            {"type": "ScrollView", "content": "Scroll/Viewport/Content", "viewport": "Scroll/Viewport",
             "verticalScrollbar": "Scroll/Bar", "rowTemplate": "Row", "spacing": 10}
        ],
        "children": [
            {"name": "Viewport", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
             "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]},
            {"name": "Bar", "components": [
                {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 1], "sizeDelta": [10, 0]},
                {"type": "Scrollbar"}]}
        ]
    }]
})";
// Each row hangs from the top edge of its parent and spans its full width, so sizeDelta adds
// nothing to the width and sets the height to 40.
const char* kRow = R"({
    "name": "Row",
    "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 40]},
        {"type": "Image"},
        {"type": "Button"}
    ],
    "children": [{"name": "Text", "components": [{"type": "Text", "text": "Moto"}]}]
})";

class ListTest : public UiTest {
protected:
    // Both templates must be registered before AddRow(), because the list knows its row template
    // only by the name "Row".
    void SetUp() override {
        h.assets.AddTemplate(kRow);
        h.assets.AddTemplate(kList);
        list = h.world.Instantiate("List");
        view = list->transform.Find("Scroll")->gameObject->GetComponent<ScrollView>();
        for (int i = 0; i < 5; ++i) {
            GameObject* row = view->AddRow();
            row->name = std::to_string(i);
            row->GetComponent<Button>()->AddListener([this, i] { clicked.push_back(i); });
        }
    }
    // Counts by position among the content's children, not by row name: once row "0" is destroyed,
    // RowRect(0) is the row named "1".
    UiRect RowRect(int i) {
        return view->content->transform->GetChild(i)->gameObject->GetComponent<RectTransform>()->CanvasRect();
    }
    GameObject* list = nullptr;
    ScrollView* view = nullptr;
    std::vector<int> clicked;
};

TEST_F(ListTest, RowsStackFromTheTopAndTheContentFollowsThem) {
    EXPECT_EQ(view->content->transform->ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(RowRect(i).y + RowRect(i).height, 230 - 50.0f * float(i), 1e-3) << i;
        EXPECT_NEAR(RowRect(i).width, 200, 1e-3) << i;
    }
    EXPECT_NEAR(view->content->CanvasRect().height, 5 * 40 + 4 * 10, 1e-3);
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 1);
    auto* bar = view->verticalScrollbar.Get();
    // The handle shows the visible share of the content: 100 high in the viewport out of 240.
    EXPECT_NEAR(bar->size, 100.0f / 240.0f, 1e-4);
    EXPECT_FLOAT_EQ(bar->value, 1);

    // Removing a row closes the gap at the next layout.
    Destroy(view->content->transform->GetChild(0)->gameObject);
    h.Step();
    EXPECT_EQ(view->content->transform->ChildCount(), 4);
    EXPECT_NEAR(RowRect(0).y + RowRect(0).height, 230, 1e-3);
}

TEST_F(ListTest, TapsClickRowsAndDragsScrollWithoutClicking) {
    Tap({320, 210});  // inside row 0
    Tap({320, 160});  // inside row 1 (130..170)
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
    // Row 2 lies below the viewport: pressing there hits nothing of the list.
    Tap({320, 100});
    // Row 2 covers 90..130, so y 100 is inside its rectangle. Being under the viewport's lower
    // edge at 130 is what keeps the click away.
    EXPECT_EQ(clicked.size(), 2u);

    // A drag up over a row scrolls the list and takes the press from the row.
    ui.Events().PointerDown(0, {320, 150});
    ui.Events().PointerMove(0, {320, 190});
    ui.Events().PointerMove(0, {320, 250});
    ui.Events().PointerUp(0, {320, 250});
    EXPECT_EQ(clicked.size(), 2u);
    // The content is 240 high in a 100 high viewport, so 140 can scroll. The finger moved from 150
    // to 250, and all 100 of it counts, the first move included.
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 1 - 100.0f / 140.0f, 1e-4);
    EXPECT_NEAR(view->verticalScrollbar->value, view->VerticalNormalizedPosition(), 1e-5);
    EXPECT_NEAR(RowRect(2).y + RowRect(2).height, 230 - 100 + 100, 1e-3);

    // Scrolling never goes past either end.
    ui.Events().PointerDown(0, {320, 150});
    // Only 40 of the 140 are left to scroll, so a drag of 750 runs into the end.
    ui.Events().PointerMove(0, {320, 900});
    ui.Events().PointerUp(0, {320, 900});
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 0);

    // The scrollbar drives the list too.
    view->verticalScrollbar->SetValue(1);
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 1);
    EXPECT_NEAR(RowRect(0).y + RowRect(0).height, 230, 1e-3);
}

}  // namespace
}  // namespace kal::test
