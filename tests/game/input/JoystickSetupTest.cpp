// The controller setup screen on an injected controller: moving the selection, the stick's
// triggers, cycling through the 76 inputs, capture of a button and of an axis, the get-input
// panel, and the hold that closes the screen.
#include <string>
#include <vector>

#include "InputFixture.h"
#include "engine/ui/Text.h"
#include "game/input/Joystick.h"
#include "game/input/JoystickSetup.h"

namespace kal::test {
namespace {

class JoystickSetupTest : public InputSystemTest {
protected:
    // The joystick source is selected and given a frame before its screen is shown, so that the
    // screen starts on a running source.
    void SetUp() override {
        InputSystemTest::SetUp();
        im->SetJoystick();
        h->Step();
        pad = im->joystick->GetComponent<Joystick>();
        screen = pad->joystickSetup.Get();
        ASSERT_NE(screen, nullptr);
        screen->SetActive(true);
        setup = screen->GetComponent<JoystickSetup>();
        ASSERT_NE(setup, nullptr);
        h->Step();
    }
    // A push of the left stick to one side and back through the middle of its travel.
    void Push(float side) {
        InputInject::PadAxis(1, side);
        h->Step();
        // A quarter of a full push lies strictly between 0 and half way, the range that clears the
        // trigger. Going straight back to 0 would leave it set, and the next push to that side
        // would be lost.
        InputInject::PadAxis(1, side * 0.25f);
        h->Step();
        InputInject::PadAxis(1, 0);
        h->Step();
    }
    void Button(int b, bool down) {
        InputInject::PadButton(b, down);
        h->Step();
    }
    // Takes slots 0 to 19 only: the selection stops at both ends, so a loop towards any other
    // number would not finish. No button may be held, or the pushes would change bindings instead
    // of moving.
    void Select(int slot) {
        while (setup->selectedInput < slot) Push(1);
        while (setup->selectedInput > slot) Push(-1);
    }
    // Holds a button until capture mode begins (1.5 s), and keeps holding it.
    void EnterCapture(int heldButton = 3) {
        InputInject::PadButton(heldButton, true);
        // 89 frames are about 1.483 seconds and the two after them make 1.517, so the start of
        // capture is pinned to both sides of 1.5 seconds.
        h->Step(89);
        ASSERT_FALSE(setup->getkey) << "not before 1.5 s";
        h->Step(2);
        ASSERT_TRUE(setup->getkey);
    }
    std::string TextAt(const std::string& path) const {
        Transform* t = screen->transform.Find(path);
        auto* text = t ? t->gameObject->GetComponent<Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    GameObject* Panel() const { return setup->getInputPanel.Get(); }
    // Gives each row as "name=text" in child order. Rows already destroyed can still be listed as
    // children, so those are left out.
    std::vector<std::string> PanelTexts() const {
        std::vector<std::string> out;
        for (Transform* row : screen->transform.Find("GetInputPanel/Content")->Children())
            if (row->gameObject->IsAlive())
                out.push_back(row->gameObject->name + "=" +
                              TextAt("GetInputPanel/Content/" + row->gameObject->name + "/Text"));
        return out;
    }
    // The rows are split between two columns: slot 8 is found below "Values/Panel/8" and slot 16
    // below "Values/Panel (1)/16". The image name picks one of the row's three backgrounds.
    Color RowColour(int slot, const char* image = "Panel") const {
        const std::string path =
            (slot < 10 ? "Values/Panel/" : "Values/Panel (1)/") + std::to_string(slot) + "/" + image;
        return screen->transform.Find(path)->gameObject->GetComponent<Graphic>()->color;
    }

    Joystick* pad = nullptr;
    GameObject* screen = nullptr;
    JoystickSetup* setup = nullptr;
};

// Grey marks the selected row, white the others, and red the selected row while capture runs.
const Color kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kRed{1, 0, 0, 1};

TEST_F(JoystickSetupTest, TheStickMovesTheSelectionOverTheTwentySlotsAndActsInTheGame) {
    EXPECT_EQ(setup->selectedInput, 0);
    EXPECT_EQ(RowColour(0), kGrey);
    EXPECT_EQ(RowColour(1), kWhite);
    Push(-1);
    EXPECT_EQ(setup->selectedInput, 0) << "nothing left of the first slot";
    // 19 pushes reach the last slot, and the other six must have no effect.
    for (int i = 0; i < 25; ++i) Push(1);
    EXPECT_EQ(setup->selectedInput, 19) << "nothing right of the last";
    for (const char* image : {"Panel", "Panel (1)", "Panel (2)"}) EXPECT_EQ(RowColour(19, image), kGrey) << image;
    EXPECT_EQ(RowColour(0), kWhite);
    // The stick goes on steering meanwhile, and the rows show the live values.
    InputInject::PadAxis(1, -0.75f);
    // This push does two things in one frame: it moves the selection from 19 to 18 and steers
    // axis1.
    h->Step();
    InputInject::PadButton(6, true);  // with the stick held: no new push, so no cycling
    h->Step();
    EXPECT_FLOAT_EQ(im->axis1, -0.75f);
    EXPECT_EQ(setup->selectedInput, 18);
    // Live values are written with a decimal comma.
    EXPECT_EQ(TextAt("Values/Panel (1)/16/Panel (1)/Text"), "-0,75");
    // Slot numbers start at 0 and button numbers at 1, so slot 8 belongs to button 9 of the game.
    EXPECT_EQ(TextAt("Values/Panel/8/Panel (1)/Text"), "True");
    EXPECT_EQ(TextAt("Values/Panel/7/Panel (1)/Text"), "False");
    EXPECT_EQ(TextAt("Values/Panel/8/Panel (2)/Text"), "joystick button 6");
    EXPECT_EQ(TextAt("Values/Panel/8/Panel (2)/Name"), "X");
    EXPECT_EQ(TextAt("Values/Panel (1)/12/Panel (2)/Text"), "-JoystickAxis7") << "as stored, with its \"-\"";
    EXPECT_EQ(TextAt("Values/Panel (1)/17/Panel (2)/Name"), "Analógico esq. ↕");
}

TEST_F(JoystickSetupTest, ATriggerClearsOnlyWhileTheStickPassesTheMiddleOfItsTravel) {
    InputInject::PadAxis(1, 1);
    h->Step();
    EXPECT_EQ(setup->selectedInput, 1);
    EXPECT_TRUE(setup->RightTrigger());
    h->Step(5);
    EXPECT_EQ(setup->selectedInput, 1) << "held: one push";
    InputInject::PadAxis(1, 0);  // straight back to the rest, no frame in between
    h->Step();
    EXPECT_TRUE(setup->RightTrigger()) << "a frame at exactly 0 clears neither";
    InputInject::PadAxis(1, 0.9f);
    h->Step();
    EXPECT_EQ(setup->selectedInput, 1) << "so the next push to that side is lost";
    InputInject::PadAxis(1, -0.3f);  // the other side's middle does not clear it either
    h->Step();
    EXPECT_TRUE(setup->RightTrigger());
    // 0.3 is inside the open range from 0 to 0.5 on the right side, so the right trigger clears at
    // last.
    InputInject::PadAxis(1, 0.3f);
    h->Step();
    EXPECT_FALSE(setup->RightTrigger());
    InputInject::PadAxis(1, 0.5f);  // exactly half way is a push
    h->Step();
    EXPECT_EQ(setup->selectedInput, 2);
    // The left side alike, on the open interval between -0.5 and 0.
    Push(-1);
    EXPECT_EQ(setup->selectedInput, 1);
    InputInject::PadAxis(1, -0.5f);
    h->Step();
    EXPECT_EQ(setup->selectedInput, 0);
    // A frame at exactly 0 is outside the left range too, so the left trigger stays set and the
    // following -0.5 is no new push.
    InputInject::PadAxis(1, 0);
    h->Step();
    InputInject::PadAxis(1, -0.5f);
    h->Step();
    EXPECT_TRUE(setup->LeftTrigger());
    // -0.49 is just inside the range, while -0.5 itself still counts as pushed.
    InputInject::PadAxis(1, -0.49f);
    h->Step();
    EXPECT_FALSE(setup->LeftTrigger());
}

// One row of the table: the slot, its binding before, the side of the push and the binding
// expected after it.
struct CycleCase {
    const char* what;
    int slot;
    const char* from;
    float side;
    const char* to;
};

TEST_F(JoystickSetupTest, CyclingStepsThroughTheSeventySixInputsAndStopsAtTheEnds) {
    // The list runs through 20 buttons, 28 axes and 28 negative halves, 76 entries in that order,
    // without wrapping round. An axis slot may not go below JoystickAxis1, since the entries
    // before it are buttons. A name that is not in the list has no neighbour to step to, so it
    // stays.
    const CycleCase cases[] = {
        {"a button slot at the first entry", 8, "joystick button 0", -1, "joystick button 0"},
        {"from the last button to the first axis", 8, "joystick button 19", 1, "JoystickAxis1"},
        {"and back", 8, "JoystickAxis1", -1, "joystick button 19"},
        {"from the last axis to the first negative half", 8, "JoystickAxis28", 1, "-JoystickAxis1"},
        {"at the last entry", 8, "-JoystickAxis28", 1, "-JoystickAxis28"},
        {"an axis slot keeps an axis", 16, "JoystickAxis1", -1, "JoystickAxis1"},
        {"an axis slot steps down among the axes", 16, "JoystickAxis2", -1, "JoystickAxis1"},
        {"an axis slot from a negative half", 17, "-JoystickAxis1", -1, "JoystickAxis28"},
        {"a name that is not in the list", 3, "Joystick-Axis3", 1, "Joystick-Axis3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before the button goes down, because with a button held the pushes would cycle the
        // binding.
        Select(c.slot);
        pad->inputs[static_cast<size_t>(c.slot)] = c.from;
        // The binding was written straight into the array, so the source is told to take it over
        // before the screen works on it.
        pad->Refresh();
        Button(4, true);  // any button held: the stick cycles
        Push(c.side);
        EXPECT_EQ(pad->inputs[static_cast<size_t>(c.slot)], c.to);
        EXPECT_EQ(setup->selectedInput, c.slot) << "the selection stays";
        EXPECT_LT(setup->holdButtonTime, 0.1f) << "a push starts the hold for capture mode again";
        EXPECT_FALSE(setup->getkey);
        // Released so that the next case can move the selection again.
        Button(4, false);
    }
    // The whole way from one end to the other, the source reading each binding as it goes.
    Select(8);
    pad->inputs[8] = "joystick button 0";
    pad->Refresh();
    Button(4, true);
    // 75 steps lead from the first entry to the last, and the remaining five must stay there. At
    // three frames a push this takes 240 frames, or 4 seconds, so capture would have begun long
    // ago if the pushes did not restart the hold.
    for (int i = 0; i < 80; ++i) Push(1);
    EXPECT_EQ(pad->inputs[8], "-JoystickAxis28");
    // In a button slot the "-" is split off: it becomes the kind, and the key keeps the bare axis
    // name.
    EXPECT_EQ(pad->ButtonKind(9), Joystick::kNegativeHalf);
    EXPECT_EQ(pad->ButtonKey(9), "JoystickAxis28");
    EXPECT_FALSE(setup->getkey) << "every push restarts the hold";
    Button(4, false);
}

TEST_F(JoystickSetupTest, CaptureBindsTheNextButtonPressedButNotTheOneHeld) {
    Select(10);  // jump
    EnterCapture(3);
    for (const char* image : {"Panel", "Panel (1)", "Panel (2)"}) EXPECT_EQ(RowColour(10, image), kRed) << image;
    // Button 3 stays down through these frames. Only a control pressed after capture began is
    // taken, or capture would end at once with the very button that opened it.
    h->Step(10);
    EXPECT_TRUE(setup->getkey) << "the button held to get here is not taken";
    EXPECT_EQ(pad->inputs[10], "joystick button 9");
    Button(7, true);
    EXPECT_FALSE(setup->getkey);
    EXPECT_EQ(pad->inputs[10], "joystick button 7");
    EXPECT_EQ(pad->ButtonKey(11), "joystick button 7");
    // Still the selected row, so it goes from red to grey and not to white.
    EXPECT_EQ(RowColour(10), kGrey);
    // The new binding reaches the game's button 11 one frame later, with button 7 still held.
    h->Step();
    EXPECT_TRUE(im->button11Stay) << "the source reads the new binding";
    Button(7, false);
    Button(3, false);
}

TEST_F(JoystickSetupTest, CaptureOfAnAxisIgnoresButtonsAndTakesTheHalfPushed) {
    Select(19);  // looking up and down
    EnterCapture(3);
    Button(6, true);
    EXPECT_TRUE(setup->getkey) << "a button cannot drive an axis";
    EXPECT_EQ(pad->inputs[19], "-JoystickAxis5");
    InputInject::PadAxis(5, 0.4f);
    h->Step();
    EXPECT_TRUE(setup->getkey) << "not half way yet";
    // The slot held "-JoystickAxis5" before as well, so the unchanged name proves little; the end
    // of capture shows that the push was accepted.
    InputInject::PadAxis(5, -0.8f);
    h->Step();
    EXPECT_FALSE(setup->getkey);
    EXPECT_EQ(pad->inputs[19], "-JoystickAxis5");
    // Slot 19 is axis 4 of the game. On an axis slot the "-" turns the whole axis round, while on
    // a button slot it picks the negative half.
    EXPECT_EQ(pad->AxisKind(4), Joystick::kInverted);
    InputInject::PadAxis(5, 0);
    Button(6, false);
    Button(3, false);

    // An axis that rests past half way (a trigger reporting -1) is taken as soon as capture begins.
    Select(7);
    InputInject::PadAxis(11, -1);
    InputInject::PadButton(3, true);
    // The same 91 frames as in EnterCapture, which cannot be used here: it asserts that capture is
    // running at the end, and here capture has already finished.
    h->Step(91);
    EXPECT_FALSE(setup->getkey);
    EXPECT_EQ(pad->inputs[7], "-JoystickAxis11");
    EXPECT_EQ(pad->ButtonKind(8), Joystick::kNegativeHalf);
    Button(3, false);
}

TEST_F(JoystickSetupTest, TwoControlsAtOnceOpenTheChoiceOfThoseThatFit) {
    Select(8);
    EnterCapture(3);
    // Both buttons are injected before one Step, so the screen sees them in the same frame. One
    // after the other, the first would be bound and capture would be over.
    InputInject::PadButton(2, true);
    InputInject::PadButton(9, true);
    h->Step();
    ASSERT_TRUE(Panel()->ActiveSelf());
    EXPECT_EQ(PanelTexts(), (std::vector<std::string>{"0=joystick button 2", "1=joystick button 9"}));
    EXPECT_EQ(TextAt("GetInputPanel/Content/1/Name"), "A");
    EXPECT_TRUE(setup->getkey) << "capture goes on until a row is confirmed";
    // Any new button press confirms a row, so these two are let go first. Button 3 is still held
    // from the start and does not confirm.
    Button(2, false);
    Button(9, false);
    auto rowColour = [&](int i) {
        return screen->transform.Find("GetInputPanel/Content/" + std::to_string(i))
            ->gameObject->GetComponent<Graphic>()
            ->color;
    };
    EXPECT_EQ(rowColour(0), kGrey);
    EXPECT_EQ(rowColour(1), kWhite);
    Push(1);
    Push(1);
    EXPECT_EQ(setup->selectedInputInGetInputPanel, 1) << "no further than the last row";
    EXPECT_EQ(rowColour(1), kGrey);
    // One step up and one down again show that the choice moves both ways; it ends on row 1, the
    // one confirmed below.
    Push(-1);
    Push(1);
    EXPECT_EQ(setup->selectedInput, 8) << "the stick moves the choice, not the slot";
    Button(5, true);  // any button confirms the highlighted row
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_FALSE(setup->getkey);
    EXPECT_EQ(pad->inputs[8], "joystick button 9");
    Button(5, false);
    Button(3, false);

    // An axis slot: of a button and an axis pushed together only the axis fits, and the choice
    // opens with it alone; two buttons fit nothing and capture goes on.
    Select(16);
    EnterCapture(3);
    // Two buttons again, but slot 16 takes axes only, so no row is left to offer and the panel
    // stays shut.
    InputInject::PadButton(6, true);
    InputInject::PadButton(7, true);
    h->Step();
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_TRUE(setup->getkey);
    // Both are released before the next pair, so that button 10 and axis 4 are the only new
    // controls.
    InputInject::PadButton(6, false);
    InputInject::PadButton(7, false);
    h->Step();
    InputInject::PadButton(10, true);
    InputInject::PadAxis(4, 1);
    h->Step();
    ASSERT_TRUE(Panel()->ActiveSelf());
    EXPECT_EQ(PanelTexts(), (std::vector<std::string>{"0=JoystickAxis4"}));
    InputInject::PadButton(10, false);
    // The axis returns to rest before the confirming press, so the binding comes from the row and
    // not from a stick still pushed.
    InputInject::PadAxis(4, 0);
    h->Step();
    Button(0, true);
    EXPECT_EQ(pad->inputs[16], "JoystickAxis4");
    EXPECT_FALSE(Panel()->ActiveSelf());
    Button(0, false);
    Button(3, false);
}

TEST_F(JoystickSetupTest, HoldingZeroAndOneNeverCapturesAndDoesNotRedrawThenClosesTheScreen) {
    InputInject::PadButton(0, true);
    InputInject::PadButton(1, true);
    // Two seconds, past the 1.5 at which a single held button would have started capture.
    h->Step(120);
    EXPECT_FALSE(setup->getkey);
    EXPECT_TRUE(im->button1Stay);
    // Row 0 belongs to the game's button 1, which is held as just checked, so "False" is the text
    // from before the press.
    EXPECT_EQ(TextAt("Values/Panel/0/Panel (1)/Text"), "False") << "not redrawn while both are held";
    // 60 more frames bring the hold to 180, the 3 seconds that close the screen.
    h->Step(60);
    EXPECT_FALSE(screen->ActiveSelf()) << "closed after 3 s";
    InputInject::PadButton(0, false);
    InputInject::PadButton(1, false);
    h->Step();
    // Hidden, it keeps its state; shown again it is drawn at once.
    setup->selectedInput = 5;
    // No Step follows, so the colours below must have been drawn during this call, from the
    // selection set while the screen was hidden.
    screen->SetActive(true);
    EXPECT_EQ(RowColour(5), kGrey);
    EXPECT_EQ(RowColour(0), kWhite);
}

}  // namespace
}  // namespace kal::test
