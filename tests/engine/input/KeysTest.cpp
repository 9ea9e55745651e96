/*
 * Checks keys, buttons and axes read by name. Tests queue events through InputInject, call
 * h.Step() to have them sampled, and only then read Input. Down and up answers hold for one frame,
 * while held keys and controller axes keep their value until another event. Keyboard axes are
 * worked out from keys or mouse motion, either raw or smoothed over time, so some tests count
 * frames of 1/60 s.
 */
#include <string>
#include <vector>

#include "InputFixture.h"

namespace kal::test {
namespace {

// Every key and button name the game's input tables read.
const char* const kGameKeys[] = {"e", "escape",     "mouse 0", "left ctrl", "left alt", "caps lock", "mouse 2",
                                 "f", "left shift", "mouse 1", "space",     "tab",      "w",         "s",
                                 "a", "d",          "left",    "right",     "up",       "down"};

// Takes each name through four frames: pressed, held, released, at rest. The last step matters for
// the loop, since the next name starts with nothing down.
TEST_F(InputTest, GameKeyNamesGoDownHeldAndUpInSeparateFrames) {
    for (const char* key : kGameKeys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Input::IsKeyName(key));
        InputInject::KeyDown(key);
        h.Step();
        EXPECT_TRUE(Input::GetKeyDown(key));
        EXPECT_TRUE(Input::GetKey(key));
        EXPECT_FALSE(Input::GetKeyUp(key));
        h.Step();
        EXPECT_FALSE(Input::GetKeyDown(key));
        EXPECT_TRUE(Input::GetKey(key));
        InputInject::KeyUp(key);
        h.Step();
        EXPECT_TRUE(Input::GetKeyUp(key));
        EXPECT_FALSE(Input::GetKey(key));
        h.Step();
        EXPECT_FALSE(Input::GetKeyUp(key));
    }
}

TEST_F(InputTest, ControllerButtonsAreKeysByName) {
    for (int b = 0; b < 20; ++b) {
        const std::string name = "joystick button " + std::to_string(b);
        ASSERT_TRUE(Input::IsKeyName(name)) << name;
        InputInject::PadButton(b, true);
        h.Step();
        EXPECT_TRUE(Input::GetKeyDown(name)) << name;
        InputInject::PadButton(b, false);
        h.Step();
        EXPECT_TRUE(Input::GetKeyUp(name)) << name;
    }
    EXPECT_FALSE(Input::IsKeyName("joystick button 20"));
}

TEST_F(InputTest, MouseButtonsAreKeysByNameAndByNumber) {
    InputInject::MouseDown(1, {10, 20});
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("mouse 1"));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::MousePosition(), Vec2(10, 20));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, UnknownNamesReadAsReleasedAndZero) {
    // The count may not be zero here, so it is compared as a difference: three reads of two
    // unknown names must add two.
    const int errors = log::ErrorCount();
    EXPECT_FALSE(Input::GetKey("left shfit"));
    EXPECT_FALSE(Input::GetKeyDown("left shfit"));
    EXPECT_EQ(Input::GetAxis("KeyboardAxis6"), 0);
    EXPECT_EQ(log::ErrorCount(), errors + 2);  // once per name, not once per call
}

TEST_F(InputTest, AxisNames) {
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(Input::IsAxisName("KeyboardAxis" + std::to_string(n)));
    for (int n = 1; n <= 28; ++n) EXPECT_TRUE(Input::IsAxisName("JoystickAxis" + std::to_string(n)));
    // Names must match to the letter: a number out of range, a leading zero, a missing number, a
    // minus sign, lower case or a trailing space each fail.
    for (const char* bad : {"KeyboardAxis0", "KeyboardAxis6", "JoystickAxis29", "JoystickAxis01", "JoystickAxis",
                            "JoystickAxis-1", "keyboardaxis1", "JoystickAxis1 "})
        EXPECT_FALSE(Input::IsAxisName(bad)) << bad;
}

// A tap shorter than a frame (both events queued before one sampling) must still be seen.
TEST_F(InputTest, PressAndReleaseInOneFrameAreSpreadOverTwoFrames) {
    // The first step takes the press of f and stops at its release, since a key changes at most
    // once per frame. The second takes the release and then e, which is another key and need not
    // wait.
    InputInject::KeyDown("f");
    InputInject::KeyUp("f");
    InputInject::KeyDown("e");
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("f"));
    EXPECT_FALSE(Input::GetKeyDown("e"));  // order is kept: it waits behind the release
    h.Step();
    EXPECT_TRUE(Input::GetKeyUp("f"));
    EXPECT_FALSE(Input::GetKey("f"));
    EXPECT_TRUE(Input::GetKeyDown("e"));
}

TEST_F(InputTest, AnyKeyCoversKeysMouseAndControllerButDownOnlyOneFrame) {
    EXPECT_FALSE(Input::AnyKey());
    InputInject::PadButton(3, true);
    h.Step();
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    h.Step();
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_FALSE(Input::AnyKeyDown());
    // The release and the press concern different buttons, so one step takes both: AnyKeyDown
    // answers for the mouse, and AnyKey is false once the mouse is up too.
    InputInject::PadButton(3, false);
    InputInject::MouseDown(2, {0, 0});
    h.Step();
    EXPECT_TRUE(Input::AnyKeyDown());
    InputInject::MouseUp(2, {0, 0});
    h.Step();
    EXPECT_FALSE(Input::AnyKey());
}

TEST_F(InputTest, KeyboardAxesFollowTheirKeysRaw) {
    struct Case {
        std::vector<std::string> held;
        // Expected raw values, where axis[n] belongs to KeyboardAxis n + 1; opposite keys held
        // together cancel, as a and d do.
        float axis[5];
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{"d"}, {1, 0, 0, 0, 0}},
        {{"a"}, {-1, 0, 0, 0, 0}},
        {{"a", "d"}, {0, 0, 0, 0, 0}},
        {{"w"}, {0, 1, 0, 0, 0}},
        {{"s"}, {0, -1, 0, 0, 0}},
        {{"right"}, {0, 0, 1, 0, 0}},
        {{"left"}, {0, 0, -1, 0, 0}},
        {{"up"}, {0, 0, 0, 1, 0}},
        // The keyboard wheelie: throttle on "w" with the look axis pulled back by "down".
        {{"w", "down"}, {0, 1, 0, -1, 0}},
        {{"page up"}, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        for (const std::string& k : c.held) InputInject::KeyDown(k);
        h.Step();
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(Input::GetAxisRaw("KeyboardAxis" + std::to_string(n + 1)), c.axis[n])
                << "axis " << n + 1 << " with " << c.held.size() << " keys, first "
                << (c.held.empty() ? "" : c.held[0]);
        // Lets go of this case's keys and steps, or they would add to the next case.
        for (const std::string& k : c.held) InputInject::KeyUp(k);
        h.Step();
    }
}

TEST_F(InputTest, SmoothedAxisRampsInSnapsOnReversalAndFallsBack) {
    InputInject::KeyDown("w");
    h.Step(6);  // 0.1 s at 3 per second
    EXPECT_NEAR(Input::GetAxis("KeyboardAxis2"), 0.3f, 1e-4);
    h.Step(60);
    EXPECT_EQ(Input::GetAxis("KeyboardAxis2"), 1);
    // Both events fall in one frame. Two frames at 3 per second give 0.1 from zero; without the
    // snap the axis would still read about 0.9.
    InputInject::KeyUp("w");
    InputInject::KeyDown("s");
    h.Step(2);
    // Snap: reversing starts from 0 instead of sweeping through the old direction.
    EXPECT_NEAR(Input::GetAxis("KeyboardAxis2"), -0.1f, 1e-4);
    InputInject::KeyUp("s");
    h.Step(60);
    EXPECT_EQ(Input::GetAxis("KeyboardAxis2"), 0);
}

// Motion counts a tenth per unit: 4 gives 0.4 and -2 gives -0.2, while 500 would give 50 and is
// cut to 1.
TEST_F(InputTest, MouseMotionLooksAndIsClampedToOne) {
    InputInject::MouseMotion({4, -2});
    h.Step();
    EXPECT_NEAR(Input::GetAxis("KeyboardAxis3"), 0.4f, 1e-6);
    EXPECT_NEAR(Input::GetAxis("KeyboardAxis4"), -0.2f, 1e-6);
    EXPECT_EQ(Input::MouseDelta(), Vec2(4, -2));
    InputInject::MouseMotion({500, 0});
    h.Step();
    EXPECT_EQ(Input::GetAxis("KeyboardAxis3"), 1);
    h.Step();
    EXPECT_EQ(Input::GetAxis("KeyboardAxis3"), 0);  // motion lasts one frame
}

// A value of -3 is cut to -1, and pad axes skip smoothing: GetAxis and GetAxisRaw give the same
// 0.5 after one step.
TEST_F(InputTest, ControllerAxesReadTheirValueClamped) {
    InputInject::PadAxis(7, 0.5f);
    InputInject::PadAxis(28, -3.0f);
    InputInject::PadAxis(29, 1.0f);  // no such axis: ignored
    h.Step();
    EXPECT_EQ(Input::GetAxis("JoystickAxis7"), 0.5f);
    EXPECT_EQ(Input::GetAxisRaw("JoystickAxis7"), 0.5f);
    EXPECT_EQ(Input::GetAxis("JoystickAxis28"), -1.0f);
    h.Step();
    EXPECT_EQ(Input::GetAxis("JoystickAxis7"), 0.5f);  // an axis holds until it changes
}

}  // namespace
}  // namespace kal::test
