/*
 * Follows touches from press to removal, and the two ways in which touch and mouse stand in for
 * each other. Injected events are queued and show after h.Step(). The tests depend on counting
 * frames: Began is seen for one frame, and an ended or canceled touch stays listed for one frame
 * before it goes, so a step too few or too many changes the result.
 */
#include "InputFixture.h"

namespace kal::test {
namespace {

TEST_F(InputTest, TouchGoesThroughItsPhases) {
    InputInject::TouchDown(0, {100, 50});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, 50));
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Each move adds (10, -5), and the frame reports their sum.
    InputInject::TouchMove(0, {110, 45});
    InputInject::TouchMove(0, {120, 40});
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20, -10));  // both moves of the frame
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
    InputInject::TouchUp(0, {120, 40});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    h.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ATapWithinOneFrameBeginsThenEnds) {
    InputInject::TouchDown(3, {5, 5});
    // Both events wait in the queue together, but the end is held back a frame so that Began can
    // be seen.
    InputInject::TouchUp(3, {5, 5});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, FingerIdsAreTheLowestFreeAndStayPut) {
    InputInject::TouchDown(7, {1, 1});
    InputInject::TouchDown(9, {2, 2});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    InputInject::TouchUp(7, {1, 1});
    // One step shows the finger as Ended, the second removes it.
    h.Step(2);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // The new finger takes the freed id 0 yet is listed second, so an index into GetTouch is not a
    // fingerId.
    InputInject::TouchDown(4, {3, 3});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Canceled);  // out of range: never a new touch
}

TEST_F(InputTest, MouseIsOneFingerWhileTheCursorIsFree) {
    InputInject::MouseDown(0, {300, 200});
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // still the mouse as well
    InputInject::MouseMove({310, 200});
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Locking cancels the mouse's touch even though the button is still held.
    Input::SetCursorLock(CursorLockMode::Locked);
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    h.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    InputInject::MouseUp(0, {310, 200});
    InputInject::MouseDown(0, {310, 200});
    // Two steps, as the release and the press of the same button take a frame each.
    h.Step(2);
    EXPECT_EQ(Input::TouchCount(), 0);  // locked: clicks are clicks only
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, TouchesPressMouseZeroOnlyWhileSimulationIsOn) {
    ASSERT_TRUE(Input::SimulateMouseWithTouches());
    InputInject::TouchDown(0, {40, 30});
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown("mouse 0"));
    EXPECT_EQ(Input::MousePosition(), Vec2(40, 30));
    EXPECT_EQ(Input::TouchCount(), 1);  // the touch is not doubled by its own mouse copy
    InputInject::TouchUp(0, {40, 30});
    h.Step();
    EXPECT_TRUE(Input::GetKeyUp("mouse 0"));

    // Turning simulation off stops the mouse press only; the touch is still listed. Finger 0 has
    // ended and leaves in the next step, so the count is 1.
    Input::SetSimulateMouseWithTouches(false);
    InputInject::TouchDown(1, {50, 30});
    h.Step();
    for (const char* b : {"mouse 0", "mouse 1", "mouse 2"}) EXPECT_FALSE(Input::GetKey(b)) << b;
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_EQ(Input::TouchCount(), 1);
}

}  // namespace
}  // namespace kal::test
