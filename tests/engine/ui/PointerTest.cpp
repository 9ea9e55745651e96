/*
 * Checks how pointer events find their widget and what a Button makes of them. A press is
 * hit-tested against the graphics from the top-most down, passes from the hit graphic up to the
 * nearest object with a handler, and binds that pointer to the handler until release. PointerLog
 * makes this path visible by recording the calls, while the Button tests look at clicks, messages
 * and tint. Most events are fed straight to the event system, so no step is needed unless a test
 * waits for destruction or a tint update.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace kal::test {
namespace {

// Records every pointer event it gets, like a touch button or a stick.
class PointerLog : public Component, public IPointerHandler {
    KAL_COMPONENT(PointerLog)
    std::vector<std::string> events;
    Vec2 lastPosition{0, 0};
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    static void Describe(TypeBuilder<PointerLog>&) {}

private:
    // Keeps the order of all calls but only the newest position, which is enough to tell where the
    // last event landed.
    void Note(const char* what, const PointerEventData& e) {
        events.push_back(what);
        lastPosition = e.position;
    }
};

TEST_F(UiTest, HitTestingPicksTheTopMostWidgetBySiblingOrder) {
    GameObject* canvas = MakeCanvas();
    Image* a = MakeImage(canvas, "A", {100, 100}, {100, 100});
    Image* b = MakeImage(canvas, "B", {120, 120}, {100, 100});
    Image* child = MakeImage(a->gameObject, "AChild", {0, 0}, {20, 20});  // at the canvas's bottom-left... of A
    child->Rect()->anchorMin = child->Rect()->anchorMax = {0.5f, 0.5f};   // centred on A: (100, 100)
    // A spans 50..150 and B 70..170 on both axes, so (130, 130) is in both and (60, 60) only in A.
    // The child spans 90..110 around (100, 100), a point that B covers too.
    const Vec2 overlap{130, 130}, onlyA{60, 60}, centreA{100, 100};

    EXPECT_EQ(ui.Events().Raycast(overlap), b);  // the later sibling is on top
    EXPECT_EQ(ui.Events().Raycast(onlyA), a);
    EXPECT_EQ(ui.Events().Raycast({400, 300}), nullptr);

    // The new order counts for the very next raycast, without a step in between.
    b->transform->SetSiblingIndex(0);  // B now draws first, under A
    EXPECT_EQ(ui.Events().Raycast(overlap), a);
    EXPECT_EQ(ui.Events().Raycast(centreA), child) << "a child is over its parent";
    // The full list runs from the top down: the child before its parent A, and B last because it
    // is now the first sibling.
    EXPECT_EQ(ui.Events().RaycastAll(centreA), (std::vector<Graphic*>{child, a, b}));

    // B goes back on top so that each later result of A can only come from B being excluded. Every
    // switch is undone before the next one is tried, which keeps the reasons apart.
    b->transform->SetAsLastSibling();
    b->raycastTarget = false;
    EXPECT_EQ(ui.Events().Raycast(overlap), a) << "not a raycast target";
    b->raycastTarget = true;
    b->SetEnabled(false);
    EXPECT_EQ(ui.Events().Raycast(overlap), a) << "disabled image";
    b->SetEnabled(true);
    b->gameObject->SetActive(false);
    EXPECT_EQ(ui.Events().Raycast(overlap), a) << "inactive object";
    b->gameObject->SetActive(true);
    Destroy(b->gameObject);
    // The object is marked for destruction but no step has run yet, so hit testing has to pass
    // over it already.
    EXPECT_EQ(ui.Events().Raycast(overlap), a) << "destroyed this frame";
}

TEST_F(UiTest, HigherSortingOrderCanvasIsOnTopWhateverItsCreationOrder) {
    // The front canvas is created first on purpose: by creation order alone the back one would
    // win.
    GameObject* front = MakeCanvas("Front", 5);
    GameObject* back = MakeCanvas("Back", 0);
    Image* f = MakeImage(front, "F", {100, 100}, {50, 50});
    MakeImage(back, "B", {100, 100}, {50, 50});
    EXPECT_EQ(ui.Events().Raycast({100, 100}), f);
    EXPECT_TRUE(ui.Events().IsPointerOverWidget({100, 100}));
    EXPECT_FALSE(ui.Events().IsPointerOverWidget({300, 300}));
}

TEST_F(UiTest, PressDragAndReleaseGoToThePressedHandlerOnly) {
    GameObject* canvas = MakeCanvas();
    Image* stickArea = MakeImage(canvas, "Stick", {100, 100}, {200, 200});
    auto* stick = stickArea->gameObject->AddComponent<PointerLog>();
    Image* other = MakeImage(canvas, "Other", {500, 100}, {100, 100});
    auto* otherLog = other->gameObject->AddComponent<PointerLog>();

    ui.Events().PointerDown(3, {100, 100});
    ui.Events().PointerMove(3, {104, 100});  // under the drag threshold
    ui.Events().PointerMove(3, {150, 120});
    ui.Events().PointerMove(3, {500, 100});  // over the other widget: still the stick's drag
    ui.Events().PointerUp(3, {500, 100});
    // Five calls give four events, because the 4-unit move is swallowed. The stick covers x
    // 0..200, yet the last drag and the release at x = 500 still go to it, as the press bound the
    // pointer.
    EXPECT_EQ(stick->events, (std::vector<std::string>{"down", "drag", "drag", "up"}));
    EXPECT_EQ(stick->lastPosition, Vec2(500, 100));
    EXPECT_TRUE(otherLog->events.empty());

    // Two fingers at once each keep their own widget.
    stick->events.clear();
    ui.Events().PointerDown(0, {100, 100});
    // The second finger goes down before the first is lifted, so the pressed handler has to be
    // kept per pointer id.
    ui.Events().PointerDown(1, {500, 100});
    ui.Events().PointerUp(0, {100, 100});
    ui.Events().PointerUp(1, {500, 100});
    EXPECT_EQ(stick->events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(otherLog->events, (std::vector<std::string>{"down", "up"}));

    // A disabled handler gets nothing.
    stick->events.clear();
    stick->SetEnabled(false);
    Tap({100, 100});
    EXPECT_TRUE(stick->events.empty());
}

TEST_F(UiTest, EventsBubbleFromTheHitImageToTheHandlerAboveIt) {
    GameObject* canvas = MakeCanvas();
    Image* button = MakeImage(canvas, "Button8", {300, 200}, {80, 80});
    auto* log = button->gameObject->AddComponent<PointerLog>();
    // The highlight child covers the button and is hit first, but has no handler.
    Image* highlight = MakeImage(button->gameObject, "Button", {0, 0}, {0, 0});
    highlight->Rect()->anchorMin = {0, 0};
    highlight->Rect()->anchorMax = {1, 1};
    // The highlight is fully transparent but still hit, so visibility through alpha plays no part
    // in hit testing.
    highlight->color = {1, 1, 1, 0};
    EXPECT_EQ(ui.Events().Raycast({300, 200}), highlight);
    Tap({300, 200});
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up"}));
}

// A canvas with one button whose click sends a message, built from scene data.
const char* kPanel = R"({
    "name": "Panel",
    "components": [{"type": "Canvas"}],
    "children": [
        {"name": "Target", "components": [{"type": "Receiver"}]},
        {"name": "Play", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [100, 40]},
            {"type": "Image"},
            {"type": "Button", "onClick": [
                {"target": "Target", "component": "Receiver", "method": "Say", "argument": "Jogar"},
                {"target": "Target", "method": "Hit"}
            ]}
        ]},
        {"name": "Cover", "active": false, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0, 0, 0, 0.5]}
        ]}
    ]
})";

TEST_F(UiTest, AButtonClickThroughPointerEventsRunsItsMessages) {
    h.assets.AddTemplate(kPanel);
    GameObject* panel = h.world.Instantiate("Panel");
    auto* target = panel->transform.Find("Target")->gameObject->GetComponent<Receiver>();
    auto* button = panel->transform.Find("Play")->gameObject->GetComponent<Button>();
    // The button is centred on the 640 x 360 canvas and covers 270..370 by 160..200, so y = 250 is
    // clearly off it.
    const Vec2 onButton{320, 180}, offButton{320, 250};

    struct Case {
        const char* what;
        Vec2 down, up;
        int clicks;
    };
    const Case cases[] = {
        {"press and release on it", onButton, onButton, 1},
        {"release after sliding off", onButton, offButton, 0},
        {"press outside, release on it", offButton, onButton, 0},
        {"release inside after a small slide", onButton, onButton + Vec2(30, 5), 1},
    };
    for (const auto& c : cases) {
        target->hits = 0;
        ui.Events().PointerDown(0, c.down);
        // No move is sent between press and release, so the release position alone has to decide
        // the click. The small slide ends at (350, 185), still on the button.
        ui.Events().PointerUp(0, c.up);
        // Each click runs both calls: the component method with its text and the message.
        EXPECT_EQ(target->hits, 2 * c.clicks) << c.what;
    }
    EXPECT_EQ(target->lastText, "Jogar");

    target->hits = 0;
    button->interactable = false;
    Tap(onButton);
    EXPECT_EQ(target->hits, 0) << "not interactable";
    button->interactable = true;

    // The cover is a later sibling stretched over the whole canvas. It has no handler, and the
    // press must not fall through to the button beneath it.
    panel->transform.Find("Cover")->gameObject->SetActive(true);
    Tap(onButton);
    EXPECT_EQ(target->hits, 0) << "a widget drawn over the button takes the press";
}

TEST_F(UiTest, ButtonDataIsCheckedWhenItLoads) {
    // These entries have to fail while the template is being added, not at the first click. B2
    // names a target that is not in the template, and B4 uses the key \"args\" where a valid entry
    // has \"argument\".
    const char* bad[] = {
        R"({"name": "B1", "components": [{"type": "Button", "onClick": [{"target": ".", "method": ""}]}]})",
        R"({"name": "B2", "components": [{"type": "Button", "onClick": [{"target": "Nope", "method": "Hit"}]}]})",
        R"({"name": "B3", "components": [{"type": "Button", "onClick": [{"target": ".", "component": "Receiver", "method": "Nope"}]}]})",
        R"({"name": "B4", "components": [{"type": "Button", "onClick": [{"target": ".", "method": "Hit", "args": "x"}]}]})",
    };
    for (const char* text : bad) EXPECT_THROW(h.assets.AddTemplate(text), AssetError) << text;
}

TEST_F(UiTest, AClickThatClosesItsOwnPanelIsSafe) {
    GameObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, "Exit", {100, 100}, {50, 50});
    auto* button = image->gameObject->AddComponent<Button>();
    int runs = 0;
    button->AddListener([&] {
        ++runs;
        // The first listener destroys the canvas that holds the button now running its listeners.
        // The second must still run in the same click, which gives 2.
        Destroy(canvas);
    });
    button->AddListener([&] { ++runs; });
    Tap({100, 100});
    EXPECT_EQ(runs, 2);
    // After this step the panel is gone, so the second tap finds nothing and the count stays at 2.
    h.Step();
    Tap({100, 100});
    EXPECT_EQ(runs, 2);
}

TEST_F(UiTest, ButtonTintsItsImageWhilePressedAndWhenDisabled) {
    GameObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, "B", {100, 100}, {50, 50});
    auto* button = image->gameObject->AddComponent<Button>();
    image->color = {0.5f, 1, 1, 1};
    ui.Events().PointerDown(0, {100, 100});
    // The pressed tint multiplies the image's own colour: red is 0.5 * 0.78 = 0.39, green and blue
    // are 0.78, and alpha stays 1.
    EXPECT_EQ(image->DrawColor(), Color(0.5f * 0.78f, 0.78f, 0.78f, 1));
    ui.Events().PointerUp(0, {100, 100});
    EXPECT_EQ(image->DrawColor(), image->color);
    button->interactable = false;
    // The press tint is read straight after its event, but here only a field was set, so one frame
    // is stepped before the disabled tint is read.
    h.Step();
    EXPECT_EQ(image->DrawColor().a, 0.5f);
    EXPECT_EQ(image->color, Color(0.5f, 1, 1, 1)) << "the tint never changes the colour field";
}

}  // namespace
}  // namespace kal::test
