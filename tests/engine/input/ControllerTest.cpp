// Game controllers through SDL, with SDL's own virtual pads standing in for real ones: plugging in
// and out while the game runs, two pads at once, the style SDL's controller database knows each
// pad by, and the names players know controls by.
#include <SDL.h>

#include "InputFixture.h"
#include "support/VirtualPad.h"

namespace kal::test {
namespace {

class SdlPadTest : public InputTest {
protected:
    void SetUp() override {
        log::SetQuiet(true);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
        InputModuleDesc desc;
        module = std::make_unique<InputModule>(desc);  // devices on: SDL's controllers
        std::string error;
        ASSERT_TRUE(module->Start(error)) << error;
        h.world.AddModule(module.get());
    }
    void TearDown() override {
        InputTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
};

// Makers' ids as SDL's controller database lists them.
constexpr uint16_t kMicrosoft = 0x045e, kXboxOne = 0x02ea;
constexpr uint16_t kSony = 0x054c, kDualShock4 = 0x09cc;
constexpr uint16_t kNintendo = 0x057e, kSwitchPro = 0x2009;

TEST_F(SdlPadTest, APadPluggedInWhilePlayingWorksAndUnpluggingReleasesWhatItHeld) {
    h.Step(3);
    EXPECT_EQ(Input::ControllerCount(), 0);
    VirtualPad pad(kMicrosoft, kXboxOne, "Xbox One pad");
    h.Step();
    EXPECT_EQ(Input::ControllerCount(), 1);
    for (int a = 1; a <= 28; ++a) EXPECT_EQ(Input::GetAxis("JoystickAxis" + std::to_string(a)), 0) << "at rest: " << a;
    EXPECT_FALSE(Input::AnyKey());
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -1);
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("joystick button 0")) << "B, the east button";
    EXPECT_EQ(Input::GetAxis("JoystickAxis6"), 1) << "the right trigger";
    EXPECT_EQ(Input::GetAxis("JoystickAxis1"), -1);
    h.Step(2);
    pad.Unplug();
    h.Step();
    EXPECT_EQ(Input::ControllerCount(), 0);
    EXPECT_TRUE(Input::GetKeyUp("joystick button 0"));
    EXPECT_FALSE(Input::GetKey("joystick button 0"));
    EXPECT_EQ(Input::GetAxis("JoystickAxis6"), 0) << "no throttle left on";
    EXPECT_EQ(Input::GetAxis("JoystickAxis1"), 0);

    VirtualPad again(kMicrosoft, kXboxOne, "Xbox One pad");  // and back in
    h.Step();
    again.Button(SDL_CONTROLLER_BUTTON_A, true);
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("joystick button 9"));
}

TEST_F(SdlPadTest, ThePadLastUsedDrivesAlone) {
    VirtualPad xbox(kMicrosoft, kXboxOne, "Xbox One pad");
    VirtualPad ds4(kSony, kDualShock4, "DualShock 4");
    h.Step();
    ASSERT_EQ(Input::ControllerCount(), 2);
    xbox.Button(SDL_CONTROLLER_BUTTON_A, true);
    xbox.Axis(SDL_CONTROLLER_AXIS_LEFTY, 1);
    h.Step();
    EXPECT_TRUE(Input::GetKey("joystick button 9"));
    EXPECT_EQ(Input::GetAxis("JoystickAxis2"), 1);
    EXPECT_EQ(Input::ActiveControllerStyle(), ControllerStyle::Xbox);

    // The other pad's stick pushed past half way: it drives, and the first one's hold ends.
    ds4.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
    h.Step();
    EXPECT_EQ(Input::ActiveControllerStyle(), ControllerStyle::PlayStation);
    EXPECT_TRUE(Input::GetKeyUp("joystick button 9"));
    EXPECT_EQ(Input::GetAxis("JoystickAxis2"), 0) << "the first pad's stick no longer counts";
    EXPECT_GT(Input::GetAxis("JoystickAxis1"), 0.7f);
    // A small touch of the first pad's stick does not take over; a button does.
    xbox.Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.3f);
    h.Step();
    EXPECT_GT(Input::GetAxis("JoystickAxis1"), 0.7f);
    xbox.Button(SDL_CONTROLLER_BUTTON_X, true);
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("joystick button 6"));
    EXPECT_TRUE(Input::GetKey("joystick button 9")) << "its buttons held all along count again";
    EXPECT_LT(Input::GetAxis("JoystickAxis1"), 0);
    EXPECT_EQ(Input::ActiveControllerStyle(), ControllerStyle::Xbox);

    // The driving pad unplugged: the other one is read until one of them is used.
    xbox.Unplug();
    h.Step();
    EXPECT_FALSE(Input::GetKey("joystick button 9"));
    EXPECT_GT(Input::GetAxis("JoystickAxis1"), 0.7f);
    EXPECT_EQ(Input::ActiveControllerStyle(), ControllerStyle::PlayStation);
}

TEST_F(SdlPadTest, EachPadIsNamedAsSdlsControllerDatabaseKnowsIt) {
    struct Case {
        uint16_t vendor, product;
        const char* name;
        ControllerStyle style;
        const char* south;  // "joystick button 9"
        const char* east;   // "joystick button 0"
        const char* rightTrigger;
    };
    const Case cases[] = {
        {kMicrosoft, kXboxOne, "Xbox One pad", ControllerStyle::Xbox, "A", "B", "RT"},
        {kSony, kDualShock4, "DualShock 4", ControllerStyle::PlayStation, "✕", "○", "R2"},
        {kNintendo, kSwitchPro, "Switch Pro", ControllerStyle::Nintendo, "B", "A", "ZR"},
        {0x1234, 0x5678, "A pad nobody knows", ControllerStyle::Xbox, "A", "B", "RT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPad pad(c.vendor, c.product, c.name);
        h.Step();
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        h.Step();
        EXPECT_TRUE(Input::GetKeyDown("joystick button 9")) << "the south button, whatever it prints";
        EXPECT_EQ(Input::ActiveControllerStyle(), c.style);
        EXPECT_EQ(Input::ControlName("joystick button 9"), c.south);
        EXPECT_EQ(Input::ControlName("joystick button 0"), c.east);
        EXPECT_EQ(Input::ControlName("JoystickAxis6"), c.rightTrigger);
        pad.Unplug();
        h.Step();
    }
    // A joystick SDL has no controller mapping for: its own numbers.
    VirtualPad stick(0x1234, 0x9999, "Flight stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    h.Step();
    stick.Button(static_cast<SDL_GameControllerButton>(6), true);
    stick.Axis(static_cast<SDL_GameControllerAxis>(2), -1);
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("joystick button 6"));
    EXPECT_EQ(Input::GetAxis("JoystickAxis3"), -1);
    EXPECT_EQ(Input::ActiveControllerStyle(), ControllerStyle::Unmapped);
    EXPECT_EQ(Input::ControlName("joystick button 6"), "Botão 7");
    EXPECT_EQ(Input::ControlName("-JoystickAxis3"), "Eixo 3 −");
}

struct NameCase {
    ControllerStyle style;
    const char* binding;
    bool wholeAxis;
    const char* name;
};

TEST_F(InputTest, ControlNamesForPromptsAndTheControllerSetup) {
    using S = ControllerStyle;
    const NameCase cases[] = {
        // Keys, mouse buttons and the keyboard's axes do not depend on the pad.
        {S::PlayStation, "left shift", false, "Shift"},
        {S::Xbox, "space", false, "Espaço"},
        {S::Xbox, "e", false, "E"},
        {S::Xbox, "escape", false, "Esc"},
        {S::Xbox, "caps lock", false, "Caps Lock"},
        {S::Xbox, "f5", false, "F5"},
        {S::Xbox, "[5]", false, "5 (teclado numérico)"},
        {S::Xbox, "down", false, "↓"},
        {S::Xbox, "mouse 0", false, "Botão esquerdo do mouse"},
        {S::Xbox, "KeyboardAxis2", false, "W / S"},
        // The engine's controller buttons by what each pad prints on them.
        {S::Xbox, "joystick button 1", false, "Start"},
        {S::PlayStation, "joystick button 1", false, "Options"},
        {S::Nintendo, "joystick button 1", false, "+"},
        {S::PlayStation, "joystick button 2", false, "△"},
        {S::PlayStation, "joystick button 6", false, "□"},
        {S::Nintendo, "joystick button 6", false, "Y"},
        {S::Xbox, "joystick button 4", false, "LB"},
        {S::PlayStation, "joystick button 5", false, "R1"},
        {S::Xbox, "joystick button 11", false, "Direcional ↑"},
        {S::Unmapped, "joystick button 6", false, "Botão 7"},
        // Axes: the half a binding names, or the whole axis.
        {S::Xbox, "JoystickAxis3", false, "LT"},
        {S::PlayStation, "JoystickAxis6", false, "R2"},
        {S::Xbox, "-JoystickAxis7", false, "Direcional ↑"},
        {S::Xbox, "JoystickAxis7", false, "Direcional ↓"},
        {S::Xbox, "JoystickAxis8", false, "Direcional ←"},
        {S::Xbox, "-JoystickAxis8", false, "Direcional →"},
        {S::Xbox, "JoystickAxis1", false, "Analógico esq. →"},
        {S::Xbox, "-JoystickAxis2", false, "Analógico esq. ↑"},
        {S::Xbox, "-JoystickAxis2", true, "Analógico esq. ↕"},
        {S::Xbox, "JoystickAxis4", true, "Analógico dir. ↔"},
        {S::Xbox, "JoystickAxis-5", false, "Analógico dir. ↑"},  // a "-" anywhere, as the source reads it
        {S::Xbox, "JoystickAxis12", false, "Eixo 12 +"},
        {S::Xbox, "-JoystickAxis28", false, "Eixo 28 −"},
        {S::Unmapped, "JoystickAxis3", true, "Eixo 3"},
        // Anything else is shown as it is.
        {S::Xbox, "joystick button 20", false, "joystick button 20"},
        {S::Xbox, "JoystickAxis29", false, "JoystickAxis29"},
        {S::Xbox, "", false, ""},
    };
    for (const NameCase& c : cases) {
        InputInject::PadStyle(c.style);
        EXPECT_EQ(Input::ControlName(c.binding, c.wholeAxis), c.name) << c.binding;
    }
}

}  // namespace
}  // namespace kal::test
