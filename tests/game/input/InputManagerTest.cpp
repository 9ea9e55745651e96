// Source selection, the keyboard source and the unique persistent manager.
#include <functional>
#include <vector>

#include "InputFixture.h"
#include "game/input/Keyboard.h"

namespace kal::test {
namespace {

// Drives the InputManager with injected device events and checks which of its three sources
// (keyboard, joystick, touch) is active and what that source writes. An event is injected first
// and takes effect in the next Step, so each check follows a Step. The source codes double as
// array positions here: this helper turns a code into its source object, and the tests keep their
// select functions in the same order. The fixture starts with touch selected, so tests about
// another source select it first.
GameObject* Source(InputManager* im, int code) {
    return code == InputManager::kKeyboard   ? im->keyboard.Get()
           : code == InputManager::kJoystick ? im->joystick.Get()
                                             : im->touch.Get();
}

TEST_F(InputSystemTest, TouchIsTheFirstSourceAndOnlyTheActiveSourceIsActive) {
    ASSERT_TRUE(im->inputType.has_value());
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    EXPECT_TRUE(touchObject->ActiveSelf());
    EXPECT_FALSE(im->keyboard->ActiveSelf());
    EXPECT_FALSE(im->joystick->ActiveSelf());
    EXPECT_EQ(GameObject::Find("Touch"), touchObject);
    EXPECT_FALSE(Input::SimulateMouseWithTouches());  // a touch never presses "mouse 0"
}

TEST_F(InputSystemTest, SelectingTheActiveSourceAgainChangesNothing) {
    for (int code : {InputManager::kKeyboard, InputManager::kJoystick, InputManager::kTouch}) {
        SCOPED_TRACE(code);
        // Indexed by source code, so the order must stay keyboard, joystick, touch, matching the
        // values 0, 1 and 2.
        const std::function<void()> select[] = {[&] { im->SetKeyboard(); }, [&] { im->SetJoystick(); },
                                                [&] { im->SetTouch(); }};
        select[code]();
        // The change made by the first selection must have worn off, or inputChanged would still
        // be set from it and prove nothing about the second.
        h->Step();
        ASSERT_FALSE(im->inputChanged);
        // Another source object switched on by hand stays on: nothing is toggled.
        GameObject* other = Source(im, (code + 1) % 3);
        // A second selection that ran the whole switch would turn this object off again, which
        // makes it a probe for hidden work.
        other->SetActive(true);
        select[code]();
        EXPECT_FALSE(im->inputChanged);
        EXPECT_TRUE(other->ActiveSelf());
        EXPECT_EQ(*im->inputType, code);
        // Put back by hand, because the manager has just been shown to leave it alone.
        other->SetActive(false);
    }
}

// One row of the table: the source to start from, the events of a single frame, and the source
// code expected after it.
struct SelectionCase {
    const char* what;
    int from;
    std::function<void(InputSystemTest&)> events;
    int expected;
};

TEST_F(InputSystemTest, DeviceEventsSelectTheirSource) {
    const Vec2 empty{320, 300};  // inside a stick area, away from every button
    const SelectionCase cases[] = {
        {"a key", InputManager::kTouch, [](auto&) { InputInject::KeyDown("f"); }, InputManager::kKeyboard},
        {"a controller button", InputManager::kTouch, [](auto&) { InputInject::PadButton(3, true); },
         InputManager::kJoystick},
        {"a stick pushed past half way", InputManager::kKeyboard, [](auto&) { InputInject::PadAxis(1, 0.8f); },
         InputManager::kJoystick},
        {"a stick inside half way", InputManager::kKeyboard, [](auto&) { InputInject::PadAxis(1, 0.3f); },
         InputManager::kKeyboard},
        {"a touch", InputManager::kKeyboard, [&](auto&) { InputInject::TouchDown(0, empty); }, InputManager::kTouch},
        {"a touch and a key in one frame", InputManager::kJoystick,
         [&](auto&) {
             // Both events arrive before the same Step. The key wins here and the controller
             // button wins in the next case, so touch gives way to either.
             InputInject::TouchDown(0, empty);
             InputInject::KeyDown("f");
         },
         InputManager::kKeyboard},
        {"a touch and a controller button in one frame", InputManager::kJoystick,
         [&](auto&) {
             InputInject::TouchDown(0, empty);
             InputInject::PadButton(0, true);
         },
         InputManager::kJoystick},
        {"a mouse click while the cursor is free", InputManager::kKeyboard,
         [&](auto&) { InputInject::MouseDown(0, empty); }, InputManager::kTouch},
        {"a mouse click while the cursor is locked", InputManager::kTouch,
         [&](auto&) {
             // The lock decides what a click means: with a free cursor it counts as a touch, with
             // a locked one as keyboard and mouse play.
             Input::SetCursorLock(CursorLockMode::Locked);
             InputInject::MouseDown(0, empty);
         },
         InputManager::kKeyboard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops whatever the previous case still holds, and the frames after it let the manager
        // see the release before the next start source is chosen.
        InputInject::ResetAll();
        h->Step(2);
        const std::function<void()> select[] = {[&] { im->SetKeyboard(); }, [&] { im->SetJoystick(); },
                                                [&] { im->SetTouch(); }};
        // Most cases start from a source other than the expected one, so the result cannot be left
        // over. The stick inside half way starts on the expected one, because there nothing may
        // change.
        select[c.from]();
        h->Step();
        c.events(*this);
        h->Step();
        EXPECT_EQ(*im->inputType, c.expected);
        // Checks the other two objects as well: exactly one source may be active after a switch.
        for (int code = 0; code < 3; ++code) EXPECT_EQ(Source(im, code)->ActiveSelf(), code == c.expected);
    }
}

TEST_F(InputSystemTest, HeldInputsDoNotSelectAgain) {
    // A stick held through a change of source, and a finger that stays down.
    InputInject::PadAxis(2, -0.9f);
    // The axis stays at -0.9 from here on, well past half way, and would take the selection back
    // if its level counted instead of its crossing.
    h->Step();
    ASSERT_EQ(*im->inputType, InputManager::kJoystick);
    InputInject::TouchDown(0, {320, 300});
    h->Step();
    ASSERT_EQ(*im->inputType, InputManager::kTouch);
    // Three more frames with both the stick and the finger held: neither is new, so touch stays
    // selected.
    h->Step(3);
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    InputInject::KeyDown("w");
    h->Step();
    ASSERT_EQ(*im->inputType, InputManager::kKeyboard);
    // With the key released, the finger and the stick are the only inputs left, and still neither
    // takes over.
    InputInject::KeyUp("w");
    h->Step(3);
    EXPECT_EQ(*im->inputType, InputManager::kKeyboard);  // the finger is still down, but not new
}

TEST_F(InputSystemTest, InputChangedLastsUntilTheManagersNextFrame) {
    InputInject::KeyDown("e");
    // The flag is set in the frame that switches and cleared in the manager's next one, so other
    // code has about one frame to see it.
    h->Step();
    EXPECT_TRUE(im->inputChanged);
    h->Step();
    EXPECT_FALSE(im->inputChanged);
}

TEST_F(InputSystemTest, KeyboardDownAndUpLastOneFrameAndStayFollowsTheKey) {
    im->SetKeyboard();
    // Selecting the keyboard beforehand keeps the change of source out of the frame in which the
    // first key goes down.
    h->Step();
    struct Binding {
        const char* key;
        int button;
    };
    for (const Binding b : {Binding{"e", 1}, Binding{"f", 8}, Binding{"space", 11}, Binding{"down", 20}}) {
        SCOPED_TRACE(b.key);
        // Asks the manager again at each check; flags kept from before a Step would be out of
        // date.
        auto flags = [&] { return im->Button(b.button); };
        InputInject::KeyDown(b.key);
        // The sequence is down with stay, then stay alone, then up without stay, then nothing, one
        // Step apart.
        h->Step();
        EXPECT_TRUE(flags().down);
        EXPECT_TRUE(flags().stay);
        EXPECT_FALSE(flags().up);
        h->Step();
        EXPECT_FALSE(flags().down);
        EXPECT_TRUE(flags().stay);
        InputInject::KeyUp(b.key);
        h->Step();
        EXPECT_TRUE(flags().up);
        EXPECT_FALSE(flags().stay);
        h->Step();
        EXPECT_FALSE(flags().up);
    }
}

TEST_F(InputSystemTest, KeyboardWritesTheNamedAxes) {
    im->SetKeyboard();
    // An odd value set by hand, so that a write of 0 by the keyboard source would be noticed.
    im->axis6 = 0.25f;
    InputInject::KeyDown("w");
    // Many frames instead of one, to give the axis time to climb past 0.5.
    h->Step(30);
    EXPECT_GT(im->axis2, 0.5f);   // forward
    EXPECT_EQ(im->axis6, 0.25f);  // no source writes axis 6
}

TEST_F(InputSystemTest, ASecondManagerRemovesItselfAndTheFirstKeepsItsState) {
    // Touch is the default, so a manager on the keyboard can be told from a fresh one.
    im->SetKeyboard();
    h->Step();
    GameObject* copy = h->world.Instantiate("InputManager");
    copy->name = "InputManager";
    // The copy removes itself while the world runs, so the count is taken after two frames.
    h->Step(2);
    EXPECT_EQ(h->world.FindObjectsOfType<InputManager>().size(), 1u);
    EXPECT_EQ(GameObject::Find("InputManager"), manager);
    EXPECT_EQ(*im->inputType, InputManager::kKeyboard);
    EXPECT_TRUE(im->keyboard->ActiveSelf());
}

}  // namespace
}  // namespace kal::test
