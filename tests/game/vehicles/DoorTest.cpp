// Doors: which way the leaf swings, how long it takes, and the first-use lesson of the enter
// button with the touch controls.
#include <gtest/gtest.h>

#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {
namespace {

constexpr float kDt = PlayerWorld::kDt;

// A door at the origin facing +Z (its front), with a leaf hinged 0.7 units to its left.
class DoorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        door = w.Box("Door", {0, 0, 0}, {2.4f, 2.4f, 4.4f}, true);
        trigger = door->AddComponent<DoorTrigger>();
        leaf = w.h.world.CreateObject("Collider", &door->transform);
        leaf->transform.SetLocalPosition({-0.7f, 1.15f, 0});
        // The player stands still unless a test moves it: no input source.
        w.SpawnPlayer({0, 1, 8});
        w.Step();
    }
    void Front() { Go({0, 1, 1.5f}); }
    void Back() { Go({0, 1, -1.5f}); }
    void Away() { Go({0, 1, 8}); }
    void Go(Vec3 p) {
        w.playerObject->transform.SetPosition(p);
        w.Step();
    }
    float Yaw() const { return leaf->transform.LocalEulerAngles().y; }
    Door* Moving() const { return door->GetComponent<Door>(); }
    // Frames until the leaf's motion ends, in seconds; -1 if it never does.
    float SecondsUntilStill(float limit = 6) {
        for (int i = 1; i <= static_cast<int>(limit / kDt); ++i) {
            w.Step();
            if (!Moving()) return i * kDt;
        }
        return -1;
    }

    PlayerWorld w;
    GameObject* door = nullptr;
    DoorTrigger* trigger = nullptr;
    GameObject* leaf = nullptr;
};

TEST_F(DoorWorld, OpensAwayFromThePlayerAndClosesBehind) {
    Database::data.doorButton = true;
    Front();
    const float opening = SecondsUntilStill();
    EXPECT_NEAR(opening, 1.7f, 0.1f);
    EXPECT_NEAR(Yaw(), 135.0f, 1e-3f) << "from the front it swings to +135";
    Away();
    const float closing = SecondsUntilStill();
    EXPECT_NEAR(closing, 3.3f, 0.15f) << "closing runs at half the rate";
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);

    Back();
    SecondsUntilStill();
    EXPECT_NEAR(Yaw(), 225.0f, 1e-3f) << "from the back it swings to -135";
}

TEST_F(DoorWorld, ALeafStandingOpenKeepsItsSide) {
    struct Case {
        float leafYaw;
        bool front;
        int side;
    } cases[] = {
        {0, true, 0},   {0, false, 1},   {135, true, 0}, {135, false, 0},
        {225, true, 1}, {225, false, 1}, {90, false, 0}, {300, true, 1},
    };
    for (const Case& c : cases) {
        leaf->transform.SetLocalEulerAngles({0, c.leafYaw, 0});
        EXPECT_EQ(trigger->SideFor({0, 1, c.front ? 1.5f : -1.5f}), c.side)
            << "leaf at " << c.leafYaw << (c.front ? " from the front" : " from the back");
    }
    // Standing open at +135, entered from the back: it stays where it is.
    Database::data.doorButton = true;
    leaf->transform.SetLocalEulerAngles({0, 135, 0});
    Back();
    SecondsUntilStill();
    EXPECT_NEAR(Yaw(), 135.0f, 1e-3f);
}

TEST_F(DoorWorld, WithTouchTheFirstDoorWaitsForButton8AndTheLessonIsSaved) {
    TouchRecorder* touch = w.AddTouch();
    Front();
    w.Step();  // the new Door starts
    EXPECT_TRUE(touch->Got("ShowButton8"));
    w.Step(120);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f) << "shut until the button is pressed";
    w.PressButton8();
    EXPECT_TRUE(touch->Got("SaveButton8:Door"));
    EXPECT_TRUE(touch->Got("HideButton8"));
    EXPECT_TRUE(Database::data.doorButton);
    SecondsUntilStill();
    EXPECT_NEAR(Yaw(), 135.0f, 1e-3f);

    // From now on doors open by themselves.
    Away();
    SecondsUntilStill();
    touch->got.clear();
    Back();
    SecondsUntilStill();
    EXPECT_NEAR(Yaw(), 225.0f, 1e-3f);
    EXPECT_FALSE(touch->Got("ShowButton8"));
}

TEST_F(DoorWorld, WithoutTouchEveryDoorWaitsForButton8AndNothingIsSaved) {
    Front();
    w.Step(60);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    w.PressButton8();
    EXPECT_FALSE(Database::data.doorButton);
    SecondsUntilStill();
    EXPECT_NEAR(Yaw(), 135.0f, 1e-3f);
}

TEST_F(DoorWorld, LeavingBeforeThePressLeavesTheDoorShutAndHidesTheButton) {
    TouchRecorder* touch = w.AddTouch();
    Database::data.showButton8Count = -1;
    Front();
    w.Step();
    EXPECT_TRUE(touch->Got("BlinkButton8")) << "learnt the button, not yet for doors";
    Away();
    EXPECT_TRUE(touch->Got("HideButton8"));
    EXPECT_GE(SecondsUntilStill(), 0.0f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    EXPECT_FALSE(Database::data.doorButton);
}

TEST_F(DoorWorld, OnlyThePlayerOpensDoors) {
    Database::data.doorButton = true;
    GameObject* crate = w.Box("Crate", {0, 1, 8}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<CharacterController>()->height = 1;
    crate->GetComponent<CharacterController>()->Move({0, 0, -7});
    w.Step(30);
    EXPECT_EQ(Moving(), nullptr);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace kal::test
