// The floating sticks: press, drag, release, clamping, fixed sizes and the shared fade.
#include <cmath>

#include "InputFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace kal::test {
namespace {

TEST_F(InputSystemTest, StickPressDragAndRelease) {
    TouchAxis* left = touch->leftAxis.Get();
    const Vec2 press{120, 120};  // window pixels in the left stick's area
    InputInject::TouchDown(0, press);
    h->Step();
    // A press shows the ring under the finger and leaves the value alone.
    EXPECT_TRUE(left->joyRadius->gameObject->ActiveSelf());
    EXPECT_EQ(left->value, Vec2(0, 0));
    EXPECT_NEAR(glm::distance(left->joyRadius->ScreenRect().Center(), press), 0, 0.5f);
    EXPECT_FLOAT_EQ(data().touchJoystickCount, 0.995f);  // every press counts for the shared fade

    // A drag of 25 pixels to the right is 75 reference units at 640 x 360: half the radius.
    InputInject::TouchMove(0, press + Vec2(25, 0));
    h->Step(2);
    EXPECT_NEAR(left->value.x, 0.5f, 1e-3f);
    EXPECT_NEAR(left->value.y, 0, 1e-3f);
    EXPECT_NEAR(im->axis1, 0.5f, 1e-3f);  // copied at the physics step

    // Past the ring the knob stays on its edge: length 1 in the drag's direction.
    InputInject::TouchMove(0, press + Vec2(-300, 400));
    h->Step(2);
    EXPECT_NEAR(glm::length(left->value), 1, 1e-4f);
    EXPECT_NEAR(left->value.x, -0.6f, 1e-3f);
    EXPECT_NEAR(left->value.y, 0.8f, 1e-3f);
    const Vec2 knob = left->joyPoint->ScreenRect().Center() - left->joyRadius->ScreenRect().Center();
    EXPECT_NEAR(glm::length(knob), 50, 0.1f);  // radius 150 units = 50 pixels

    InputInject::TouchUp(0, press + Vec2(-300, 400));
    h->Step(2);
    EXPECT_EQ(left->value, Vec2(0, 0));
    EXPECT_FALSE(left->joyRadius->gameObject->ActiveSelf());
    EXPECT_EQ(im->axis1, 0);
    EXPECT_EQ(im->axis2, 0);
}

TEST_F(InputSystemTest, TheRightStickDrivesTheLookAxesAndBothShareOneFade) {
    const Vec2 press{480, 200};
    InputInject::TouchDown(1, press);
    h->Step();
    InputInject::TouchMove(1, press + Vec2(0, -50));
    h->Step(2);
    EXPECT_NEAR(im->axis4, -1, 1e-4f);
    EXPECT_EQ(im->axis1, 0);
    InputInject::TouchUp(1, press);
    h->Step(2);
    InputInject::TouchDown(0, {120, 120});
    h->Step();
    EXPECT_FLOAT_EQ(data().touchJoystickCount, 0.99f);
}

// A stick whose area is not below any canvas: positions cannot be converted.
TEST_F(InputSystemTest, AFailedConversionLeavesKnobAndValueWhereTheyWere) {
    GameObject* loose = h->world.CreateObject("Loose");
    auto* area = loose->AddComponent<RectTransform>();
    GameObject* ring = h->world.CreateObject("Radius", &loose->transform);
    auto* ringRect = ring->AddComponent<RectTransform>();
    GameObject* point = h->world.CreateObject("Point", &ring->transform);
    auto* pointRect = point->AddComponent<RectTransform>();
    pointRect->anchoredPosition = {30, 40};
    loose->SetActive(false);
    auto* stick = loose->AddComponent<TouchAxis>();
    stick->joyArea = area;
    stick->joyRadius = ringRect;
    stick->joyPoint = pointRect;
    loose->SetActive(true);
    stick->value = {0.2f, 0.3f};
    PointerEventData e;
    e.position = {100, 100};
    stick->OnPointerDown(e);
    EXPECT_TRUE(ring->ActiveSelf());
    EXPECT_EQ(stick->value, Vec2(0.2f, 0.3f));
    EXPECT_FLOAT_EQ(data().touchJoystickCount, 0.995f);  // sent even though nothing moved
    stick->OnDrag(e);
    EXPECT_EQ(stick->value, Vec2(0.2f, 0.3f));
    EXPECT_EQ(pointRect->anchoredPosition, Vec2(30, 40));
}

TEST_F(InputSystemTest, RingAndKnobSizesAreFixedWhateverTheLayoutSays) {
    GameObject* area = h->world.CreateObject("Area", &touchObject->transform);
    area->AddComponent<RectTransform>();
    GameObject* ring = h->world.CreateObject("Radius", &area->transform);
    auto* ringRect = ring->AddComponent<RectTransform>();
    ringRect->sizeDelta = {80, 60};
    GameObject* point = h->world.CreateObject("Point", &ring->transform);
    auto* pointRect = point->AddComponent<RectTransform>();
    pointRect->sizeDelta = {10, 10};
    area->SetActive(false);
    auto* stick = area->AddComponent<TouchAxis>();
    stick->joyArea = area->GetComponent<RectTransform>();
    stick->joyRadius = ringRect;
    stick->joyPoint = pointRect;
    area->SetActive(true);
    EXPECT_EQ(ringRect->Rect().Size(), Vec2(300, 300));
    EXPECT_EQ(pointRect->Rect().Size(), Vec2(150, 150));
    EXPECT_EQ(stick->Radius(), 150);
    EXPECT_TRUE(stick->limit);
}

TEST_F(InputSystemTest, AnInfoOverlayStopsTheSticks) {
    InputInject::TouchDown(0, {120, 120});
    h->Step();
    InputInject::TouchMove(0, {170, 120});
    h->Step(2);
    ASSERT_GT(im->axis1, 0.9f);
    touchObject->SendMessage("Button2Info");
    h->Step(2);
    EXPECT_EQ(touch->leftAxis->value, Vec2(0, 0));
    EXPECT_EQ(im->axis1, 0);
    InputInject::TouchMove(0, {190, 140});
    h->Step(2);
    EXPECT_EQ(im->axis1, 0);  // a disabled stick takes no events
}

}  // namespace
}  // namespace kal::test
