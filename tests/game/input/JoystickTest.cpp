// The controller source on an injected controller: the binding kinds, the defaults, Refresh, and
// the hold that shows and hides the setup screen.
//
// Sections: names for prompts · a real pad through SDL
#include <functional>
#include <memory>

#include "InputFixture.h"
#include "game/input/Joystick.h"
#include "support/VirtualPad.h"

namespace kal::test {
namespace {

class JoystickSourceTest : public InputSystemTest {
protected:
    void SetUp() override {
        InputSystemTest::SetUp();
        im->SetJoystick();
        h->Step();
        pad = im->joystick->GetComponent<Joystick>();
        ASSERT_NE(pad, nullptr);
    }
    // Sets controller axis n to v and steps one frame.
    void AxisFrame(int n, float v) {
        InputInject::PadAxis(n, v);
        h->Step();
    }
    Joystick* pad = nullptr;
};

TEST_F(JoystickSourceTest, DefaultBindingsAndTheirKinds) {
    const std::vector<std::string> expected(Joystick::DefaultInputs().begin(), Joystick::DefaultInputs().end());
    EXPECT_EQ(pad->inputs, expected);
    EXPECT_EQ(pad->inputs[8], "joystick button 6");
    EXPECT_EQ(pad->inputs[10], "joystick button 9") << "\"joystick button 8\" is not among the defaults";
    struct Kind {
        int button, kind;
        const char* read;
    };
    for (const Kind k :
         {Kind{1, Joystick::kButton, "joystick button 0"}, Kind{7, Joystick::kPositiveHalf, "JoystickAxis3"},
          Kind{8, Joystick::kPositiveHalf, "JoystickAxis6"}, Kind{13, Joystick::kNegativeHalf, "JoystickAxis7"},
          Kind{14, Joystick::kPositiveHalf, "JoystickAxis7"}, Kind{16, Joystick::kNegativeHalf, "JoystickAxis8"}}) {
        EXPECT_EQ(pad->ButtonKind(k.button), k.kind) << k.button;
        EXPECT_EQ(pad->ButtonKey(k.button), k.read) << k.button;
    }
    EXPECT_EQ(pad->AxisKind(1), Joystick::kDirect);
    EXPECT_EQ(pad->AxisKind(2), Joystick::kInverted);
    EXPECT_EQ(pad->AxisKey(2), "JoystickAxis2");
    EXPECT_EQ(pad->AxisKind(4), Joystick::kInverted);
}

// One frame of a binding-kind sequence: what the device does, then the flags of the logical
// button (or the value of the logical axis) the frame after.
struct Frame {
    float value;  // controller axis value, or 1 / 0 for a controller button held / released
    bool down, stay, up;
};
struct KindCase {
    const char* what;
    int logical;     // logical button, or 16 + logical axis
    int controlled;  // controller button number, or controller axis number
    bool isButton;
    std::vector<Frame> frames;
};

TEST_F(JoystickSourceTest, EachBindingKindWritesItsLogicalInput) {
    const KindCase cases[] = {
        {"a controller button (button 9 on \"joystick button 6\")",
         9,
         6,
         true,
         {{1, true, true, false}, {1, false, true, false}, {0, false, false, true}, {0, false, false, false}}},
        {"the positive half (button 8 on the right trigger)",
         8,
         6,
         false,
         {{0.49f, false, false, false},
          {0.5f, true, true, false},
          {0.9f, false, true, false},
          {0.5f, false, true, false},
          {0.4999f, false, false, true},
          {0.2f, false, false, false},
          {0.6f, true, true, false},
          {0, false, false, true}}},
        {"the negative half (button 13 on d-pad up)",
         13,
         7,
         false,
         {{-0.49f, false, false, false},
          {-0.5f, true, true, false},
          {-1, false, true, false},
          {-0.4999f, false, false, true},
          {-0.3f, false, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            if (c.isButton) InputInject::PadButton(c.controlled, f.value > 0);
            else InputInject::PadAxis(c.controlled, f.value);
            h->Step();
            const InputManager::ButtonFlags b = im->Button(c.logical);
            EXPECT_EQ(b.down, f.down) << "frame " << i;
            EXPECT_EQ(b.stay, f.stay) << "frame " << i;
            EXPECT_EQ(b.up, f.up) << "frame " << i;
        }
    }
    // Axes: direct and inverted.
    InputInject::PadAxis(1, 0.3f);
    InputInject::PadAxis(2, -0.8f);  // the left stick pushed forward reads negative on the controller
    InputInject::PadAxis(4, -0.25f);
    InputInject::PadAxis(5, 0.6f);
    h->Step();
    EXPECT_FLOAT_EQ(im->axis1, 0.3f);
    EXPECT_FLOAT_EQ(im->axis2, 0.8f) << "forward is positive in the game";
    EXPECT_FLOAT_EQ(im->axis3, -0.25f);
    EXPECT_FLOAT_EQ(im->axis4, -0.6f);
    EXPECT_EQ(im->axis5, 0) << "not written by the controller";
}

TEST_F(JoystickSourceTest, ButtonsThirteenAndFourteenShareTheDpadAxisAndAreNeverBothPressed) {
    for (float v = -1; v <= 1.001f; v += 0.125f) {
        AxisFrame(7, v);
        EXPECT_FALSE(im->button13Stay && im->button14Stay) << v;
        EXPECT_EQ(im->button13Stay, v <= -0.5f) << v;
        EXPECT_EQ(im->button14Stay, v >= 0.5f) << v;
    }
    // Straight from one end to the other: one releases while the other presses.
    AxisFrame(7, 1);
    ASSERT_TRUE(im->button14Stay);
    AxisFrame(7, -1);
    EXPECT_TRUE(im->button13Down && im->button13Stay);
    EXPECT_TRUE(im->button14Up);
    EXPECT_FALSE(im->button14Stay);
}

TEST_F(JoystickSourceTest, RefreshReadsKindsFromTheNamesAndRemovesEveryMinus) {
    pad->inputs[0] = "-JoystickAxis-12";    // a button on a negative half, "-" twice
    pad->inputs[1] = "JoystickAxis3";       // a button on a positive half
    pad->inputs[2] = "joystick button 8";   // a plain button
    pad->inputs[16] = "Joystick-Axis6";     // an inverted axis: "-" anywhere
    pad->inputs[17] = "JoystickAxis2";      // no longer inverted
    pad->inputs[18] = "joystick button 3";  // an axis slot is not tested for "Axis"
    pad->Refresh();
    EXPECT_EQ(pad->ButtonKind(1), Joystick::kNegativeHalf);
    EXPECT_EQ(pad->ButtonKey(1), "JoystickAxis12");
    EXPECT_EQ(pad->ButtonKind(2), Joystick::kPositiveHalf);
    EXPECT_EQ(pad->ButtonKind(3), Joystick::kButton);
    EXPECT_EQ(pad->ButtonKey(3), "joystick button 8");
    EXPECT_EQ(pad->AxisKind(1), Joystick::kInverted);
    EXPECT_EQ(pad->AxisKey(1), "JoystickAxis6");
    EXPECT_EQ(pad->AxisKind(2), Joystick::kDirect);
    EXPECT_EQ(pad->AxisKind(3), Joystick::kDirect);
    EXPECT_EQ(pad->inputs[0], "-JoystickAxis-12") << "the slot keeps the name as written";

    AxisFrame(12, -0.7f);
    EXPECT_TRUE(im->button1Down);
    AxisFrame(6, 0.4f);
    EXPECT_FLOAT_EQ(im->axis1, -0.4f);
    InputInject::PadButton(8, true);
    h->Step();
    EXPECT_TRUE(im->button3Down);
    EXPECT_EQ(im->axis3, 0) << "an axis slot on a button name reads nothing";
}

TEST_F(JoystickSourceTest, HoldingButtonsZeroAndOneForThreeSecondsTogglesTheSetupScreen) {
    GameObject* setup = pad->joystickSetup.Get();
    ASSERT_NE(setup, nullptr) << "the layout sets the setup screen";
    ASSERT_FALSE(setup->ActiveSelf());
    const float frame = 1.0f / 60;
    InputInject::PadButton(0, true);
    InputInject::PadButton(1, true);
    h->Step(174, frame);  // 2.9 s
    EXPECT_FALSE(setup->ActiveSelf()) << "2.9 s is not enough";
    EXPECT_TRUE(im->button1Stay && im->button2Stay) << "the combination also presses buttons 1 and 2";
    h->Step(6, frame);  // 3.0 s
    EXPECT_TRUE(setup->ActiveSelf()) << "shown at 3 s";
    EXPECT_EQ(pad->holdButtonTime, 0);
    h->Step(174, frame);
    EXPECT_TRUE(setup->ActiveSelf());
    h->Step(6, frame);  // held on: 6 s
    EXPECT_FALSE(setup->ActiveSelf()) << "hidden again at 6 s";

    // Letting go of either button before 3 s starts the count from 0.
    h->Step(120, frame);
    InputInject::PadButton(1, false);
    h->Step();
    EXPECT_EQ(pad->holdButtonTime, 0);
    InputInject::PadButton(1, true);
    h->Step(174, frame);
    EXPECT_FALSE(setup->ActiveSelf());
    h->Step(6, frame);
    EXPECT_TRUE(setup->ActiveSelf());

    // The count runs on real time, so it works over the pause panel too.
    Time::timeScale = 0;
    h->Step(180, frame);
    Time::timeScale = 1;
    EXPECT_FALSE(setup->ActiveSelf());
}

// ---- names for prompts ---------------------------------------------------------------------

TEST_F(JoystickSourceTest, PromptsNameTheControlOfTheActiveSource) {
    InputInject::PadStyle(ControllerStyle::PlayStation);
    EXPECT_EQ(im->ButtonName(9), "□") << "horn, run, hand-over";
    EXPECT_EQ(im->ButtonName(8), "R2");
    EXPECT_EQ(im->ButtonName(1), "○");
    EXPECT_EQ(im->ButtonName(2), "Options");
    EXPECT_EQ(im->ButtonName(13), "Direcional ↑");
    EXPECT_EQ(im->AxisName(2), "Analógico esq. ↕");
    EXPECT_EQ(im->ButtonName(17), "") << "not served by the controller";
    EXPECT_EQ(im->AxisName(5), "");
    pad->inputs[8] = "joystick button 9";  // remapped on the setup screen
    pad->Refresh();
    EXPECT_EQ(im->ButtonName(9), "✕");
    InputInject::PadStyle(ControllerStyle::Xbox);
    EXPECT_EQ(im->ButtonName(9), "A");

    im->SetKeyboard();
    EXPECT_EQ(im->ButtonName(9), "Shift");
    EXPECT_EQ(im->ButtonName(8), "F");
    EXPECT_EQ(im->ButtonName(11), "Espaço");
    EXPECT_EQ(im->AxisName(2), "W / S");
    im->SetTouch();
    EXPECT_EQ(im->ButtonName(9), "") << "the on-screen button is its own prompt";
}

// ---- a real pad through SDL -----------------------------------------------------------------

// An Xbox One pad as SDL's virtual joystick: the whole device path, hot-plugging included.
class PluggedPadTest : public JoystickSourceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
        JoystickSourceTest::SetUp();
        h->world.RemoveModule(input.get());
        h->world.RemoveModule(ui.get());
        input = std::make_unique<InputModule>(InputModuleDesc{});  // the devices, not injected events
        std::string error;
        ASSERT_TRUE(input->Start(error)) << error;
        h->world.AddModule(input.get());
        h->world.AddModule(ui.get());
        im->SetTouch();
        h->Step();
    }
    void TearDown() override {
        Unplug();
        JoystickSourceTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
    void Plug() { device = std::make_unique<VirtualPad>(0x045e, 0x02ea, "Xbox One pad"); }
    // A joystick SDL does not map, with a trigger resting at -1 on its third axis.
    void PlugRawStick() {
        device = std::make_unique<VirtualPad>(0x1234, 0x9999, "Flight stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK);
        device->Axis(static_cast<SDL_GameControllerAxis>(2), -1);
    }
    void Unplug() { device.reset(); }
    std::unique_ptr<VirtualPad> device;
};

TEST_F(PluggedPadTest, APadPluggedInWhilePlayingDrivesAndUnpluggingItBringsBackTheTouchControls) {
    Plug();
    h->Step(3);
    EXPECT_EQ(*im->inputType, InputManager::kTouch) << "plugging in alone selects nothing";
    device->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTY, -1);
    h->Step(2);
    ASSERT_EQ(*im->inputType, InputManager::kJoystick) << "the trigger pulled selects the controller";
    EXPECT_TRUE(im->button8Stay);
    EXPECT_FLOAT_EQ(im->axis2, 1) << "stick forward";
    EXPECT_EQ(im->ButtonName(8), "RT");

    Unplug();
    h->Step();
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    EXPECT_TRUE(touchObject->ActiveSelf());
    EXPECT_FALSE(im->button8Stay) << "nothing stays held";
    EXPECT_EQ(im->axis2, 0);
}

TEST_F(PluggedPadTest, AJoystickPluggedInWithAnAxisRestingPastHalfWaySelectsNothing) {
    PlugRawStick();
    h->Step(3);
    ASSERT_EQ(Input::ControllerCount(), 1);
    ASSERT_EQ(Input::GetAxis("JoystickAxis3"), -1);
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    device->Button(static_cast<SDL_GameControllerButton>(6), true);  // its button 7: a real use
    h->Step();
    EXPECT_EQ(*im->inputType, InputManager::kJoystick);
    EXPECT_TRUE(im->button9Stay) << "\"joystick button 6\" is the horn";
}

}  // namespace
}  // namespace kal::test
