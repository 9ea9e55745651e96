// The player on foot: speeds per input source, the jump arc, falling off a ledge, the look
// limits, input cut off, and taking a vehicle from its trigger volume.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/Harness.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {
namespace {

// Each test builds a fresh PlayerWorld, writes the input fields directly, steps fixed frames and
// compares positions, angles or recorded messages with values worked out from kDt. Input stays as
// written until the test changes it, so a stick set once keeps pushing through later steps. Tests
// that need ground contact spawn the player a little above the platform and wait for Settle first.
// The vehicle tests share a fixture whose trigger box the player is teleported into and out of,
// with TestVehicle counting the mounts that reach it.
constexpr float kDt = PlayerWorld::kDt;

// A parked vehicle as the player sees it: it takes "SetState1" and counts it.
class TestVehicle : public Component {
    KAL_COMPONENT(TestVehicle)
public:
    int mounts = 0;
    void SetState1() { ++mounts; }
    // Registers the method under its text name, so that a mount sent as "SetState1" can reach this
    // component.
    static void Describe(TypeBuilder<TestVehicle>& t) { t.Method("SetState1", &TestVehicle::SetState1); }
};

// The first ten frames are left out so that starting to move does not lower the result. The next
// 60 frames make one second, so the distance covered is the speed. Height is dropped to keep
// vertical motion out of it.
float HorizontalSpeedOverOneSecond(PlayerWorld& w) {
    w.Step(10);
    const Vec3 a = w.Position();
    w.Step(60);
    const Vec3 b = w.Position();
    return glm::length(Vec3(b.x - a.x, 0, b.z - a.z));
}

TEST(Player, WalkingAndRunningSpeedsFollowTheInputSource) {
    struct Case {
        int type;
        bool runHeld;
        float speed;
    } cases[] = {
        {InputManager::kKeyboard, false, 2.5f}, {InputManager::kKeyboard, true, 5.0f},
        {InputManager::kJoystick, false, 2.5f}, {InputManager::kJoystick, true, 5.0f},
        {InputManager::kTouch, false, 3.5f},    {InputManager::kTouch, true, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input type " + std::to_string(c.type) + (c.runHeld ? " running" : " walking"));
        PlayerWorld w;
        w.SpawnPlayer({0, 1, 0}, 90);
        w.input->inputType = c.type;
        // The flag is up while the player settles and down before the measurement, so the speeds
        // have to last after the change has been signalled.
        w.input->inputChanged = true;
        ASSERT_TRUE(w.Settle());
        w.input->inputChanged = false;
        w.input->axis2 = 1;
        w.input->button9Stay = c.runHeld;
        // The tolerance is 3 percent of the speed: 0.075 for 2.5 and 0.15 for 5.
        EXPECT_NEAR(HorizontalSpeedOverOneSecond(w), c.speed, 0.03f * c.speed);
        // Forward is the player's own: turned 90 degrees it walks along +X.
        EXPECT_GT(w.Position().x, 1.0f);
        EXPECT_NEAR(w.Position().z, 0.0f, 0.01f);
    }
}

TEST(Player, TemplateValuesAreReplacedWhenTheSourceIsKnown) {
    PlayerWorld w;
    Player* p = w.SpawnPlayer({0, 1, 0});
    // No source sets any of these to 9, so a field still at 9 was not touched.
    p->walk = 9, p->run = 9, p->jump = 9, p->gravity = 9, p->moveSensitivity = 9, p->aimSensitivity = 9;
    w.Step();
    EXPECT_EQ(p->walk, 9) << "no source selected yet: nothing changes";
    w.input->inputType = InputManager::kTouch;
    w.input->inputChanged = true;
    w.Step();
    EXPECT_EQ(p->walk, 3.5f);
    // The run value on touch is below the walk value, yet the speed table above expects 3.5 with
    // run held: a touch player does not move at this speed.
    EXPECT_EQ(p->run, 2);
    EXPECT_EQ(p->jump, 5);
    EXPECT_EQ(p->gravity, 20);
    EXPECT_EQ(p->moveSensitivity, 1);
    EXPECT_EQ(p->aimSensitivity, 1);
    EXPECT_EQ(Input::CursorLock(), CursorLockMode::None);
    w.input->inputType = InputManager::kKeyboard;
    w.Step();
    EXPECT_EQ(p->walk, 2.5f);
    EXPECT_EQ(Input::CursorLock(), CursorLockMode::Locked);
    EXPECT_FALSE(Input::CursorVisible());
    // The cursor state is static in Input and outlives this world, so it is put back for the tests
    // that follow.
    Input::SetCursorLock(CursorLockMode::None);
    Input::SetCursorVisible(true);
}

TEST(Player, WithoutAnInputSourceNothingMovesNotEvenGravity) {
    PlayerWorld w;
    // Starts in mid-air and turned by 30 degrees, so that a fall or a turn would show. With a
    // gravity of 20, half a second of falling would be about 2.5 units.
    w.SpawnPlayer({0, 5, 0}, 30);
    w.input->axis2 = 1;
    w.input->axis3 = 1;
    w.input->button11Stay = true;
    w.Step(30);
    EXPECT_NEAR(glm::length(w.Position() - Vec3(0, 5, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(w.playerObject->transform.EulerAngles().y, 30.0f, 1e-3f);
}

// Walking, running and on touch the jump is the same: the take-off frame rises by the jump speed
// (no ground push), then the vertical speed falls by the gravity from there.
TEST(Player, JumpIsTheSameWalkingRunningAndOnTouch) {
    struct Case {
        const char* name;
        int source;
        bool run;
        float forward;
    };
    const Case cases[] = {
        {"standing, keyboard", InputManager::kKeyboard, false, 0},
        {"walking, keyboard", InputManager::kKeyboard, false, 1},
        {"running, keyboard", InputManager::kKeyboard, true, 1},
        {"walking, touch", InputManager::kTouch, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Player* p = w.SpawnPlayer({0, 1, 0});
        w.input->inputType = c.source;
        ASSERT_TRUE(w.Settle());
        w.input->axis2 = c.forward;
        w.input->button9Stay = c.run;
        w.Step(5);
        const float y0 = w.Position().y;
        // Held for a single frame, so the landing further down cannot start a second jump.
        w.input->button11Stay = true;
        w.Step();
        w.input->button11Stay = false;
        const float y1 = w.Position().y;
        EXPECT_NEAR(y1 - y0, 5 * kDt, 1e-3f) << "take-off frame";
        EXPECT_FALSE(w.capsule->IsGrounded());
        float prev = y1, apex = y1;
        // Twelve frames stay on the way up: the speed goes from 4.67 in the first to 1 in the
        // last. The rise by then is about 0.65, take-off frame included, which is what the 0.6
        // limit below is measured against.
        for (int k = 1; k <= 12; ++k) {
            w.Step();
            const float vy = 5 - 20 * kDt * k;
            EXPECT_NEAR(p->moveDirection.y, vy, 1e-3f) << "airborne frame " << k;
            EXPECT_NEAR(w.Position().y - prev, vy * kDt, 1e-3f) << "airborne frame " << k;
            prev = w.Position().y;
            apex = std::max(apex, prev);
        }
        EXPECT_GT(apex - y0, 0.6f) << "a real jump: about jump^2 / (2 gravity) high";
        w.input->axis2 = 0;
        w.input->button9Stay = false;
        EXPECT_TRUE(w.Settle()) << "lands again";
        EXPECT_NEAR(w.Position().y, y0, 0.02f);
    }
}

TEST(Player, WalkingOffALedgeKeepsTheHorizontalSpeedAndFalls) {
    PlayerWorld w;
    Player* p = w.SpawnPlayer({0, 3, 37});
    w.input->inputType = InputManager::kKeyboard;
    ASSERT_TRUE(w.Settle());
    w.input->axis2 = 1;
    // The cap ends the walk after 300 frames, about 12.5 units at walking speed, so a player that
    // never falls fails the test instead of hanging it.
    int frames = 0;
    while (w.capsule->IsGrounded() && frames++ < 300) w.Step();
    ASSERT_FALSE(w.capsule->IsGrounded()) << "never left the platform";
    // No steering in the air: the stick lets go, the player flies on.
    w.input->axis2 = 0;
    const float vy0 = p->moveDirection.y;
    EXPECT_NEAR(vy0, 0.0f, 1e-4f) << "starts from the last grounded frame's vertical speed";
    Vec3 prev = w.Position();
    for (int k = 1; k <= 10 && !w.capsule->IsGrounded(); ++k) {
        w.Step();
        const Vec3 now = w.Position();
        // The stick is already released, so these 2.5 units per second can only be speed carried
        // over from the ground.
        EXPECT_NEAR(now.z - prev.z, 2.5f * kDt, 1e-3f);
        EXPECT_NEAR(p->moveDirection.y, vy0 - 20 * kDt * k, 1e-3f);
        prev = now;
    }
}

TEST(Player, LookPitchStopsAt45DegreesAndYawIsFree) {
    PlayerWorld w;
    w.SpawnPlayer({0, 1, 0});
    w.input->inputType = InputManager::kKeyboard;
    ASSERT_TRUE(w.Settle());
    Transform& camera = w.cam->transform;
    ASSERT_EQ(camera.Parent(), &w.playerObject->transform);
    EXPECT_NEAR(camera.LocalPosition().y, Player::kEyeHeight, 1e-6f);

    w.input->axis4 = 1;  // stick up looks up
    w.Step(60);
    // Euler angles are read in the range 0 to 360, so 45 degrees up reads as 315.
    EXPECT_NEAR(camera.LocalEulerAngles().x, 315.0f, 1e-3f);
    w.input->axis4 = -1;
    // Twice the frames of the upward look, because the camera now has to cross the whole 90
    // degrees from one stop to the other.
    w.Step(120);
    EXPECT_NEAR(camera.LocalEulerAngles().x, 45.0f, 1e-3f);
    w.input->axis4 = 0;

    w.input->axis3 = 1;  // 100 degrees per second, four seconds
    w.Step(240);
    // Four seconds at 100 degrees make 400, which reads as 40 after a full turn. Going past 360 is
    // what shows that yaw has no stop.
    EXPECT_NEAR(w.playerObject->transform.EulerAngles().y, 40.0f, 0.5f);
}

TEST(Player, ControlOffFreezesAGroundedPlayerButNotAFallingOne) {
    PlayerWorld w;
    Player* p = w.SpawnPlayer({0, 1, 10});
    w.input->inputType = InputManager::kKeyboard;
    ASSERT_TRUE(w.Settle());
    p->control = false;
    w.input->axis2 = 1;
    w.input->axis3 = 1;
    const Vec3 at = w.Position();
    w.Step(30);
    EXPECT_NEAR(glm::length(w.Position() - at), 0.0f, 1e-4f);
    EXPECT_NEAR(w.playerObject->transform.EulerAngles().y, 0.0f, 1e-3f);

    // Running off the platform's edge, then losing control in the air.
    p->control = true;
    // Turning is cleared before control matters again, so the heading stays along Z, towards the
    // edge. The forward stick is still held from the first half and walks the player off.
    w.input->axis3 = 0;
    w.playerObject->transform.SetPosition({0, 3, 38});
    ASSERT_TRUE(w.Settle());
    int frames = 0;
    while (w.capsule->IsGrounded() && frames++ < 300) w.Step();
    p->control = false;
    w.input->axis3 = 1;
    const Vec3 left = w.Position();
    // Ten frames at 2.5 units per second carry the player about 0.42 forward, and a gravity of 20
    // pulls it about 0.31 down, so both limits below leave some slack.
    w.Step(10);
    EXPECT_LT(w.Position().y, left.y - 0.2f) << "airborne, it keeps falling";
    EXPECT_GT(w.Position().z, left.z + 0.3f) << "and flying on";
    EXPECT_NEAR(w.playerObject->transform.EulerAngles().y, 0.0f, 1e-3f) << "but does not turn";
}

// Starts with the player settled on touch input, outside a box tagged as a motorbike.
class PlayerVehicle : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<TestVehicle>();
        w.SpawnPlayer({0, 1, 0});
        w.input->inputType = InputManager::kTouch;
        ASSERT_TRUE(w.Settle());
        bike = w.Box("Bike1", {0, 1, 8}, {2, 2, 3}, true);
        bike->tag = "Motorbike";
        vehicle = bike->AddComponent<TestVehicle>();
        w.Step();
    }
    // Teleports to the middle of the box. The trigger is noticed while stepping, so the position
    // alone changes nothing until the frames have run.
    void Enter() {
        w.playerObject->transform.SetPosition({0, 1, 8});
        w.Step(2);
    }
    void Leave() {
        w.playerObject->transform.SetPosition({0, 1, 0});
        w.Step(2);
    }

    PlayerWorld w;
    GameObject* bike = nullptr;
    TestVehicle* vehicle = nullptr;
};

TEST_F(PlayerVehicle, LeavingTheTriggerForgetsTheVehicle) {
    TouchRecorder* touch = w.AddTouch();
    Enter();
    EXPECT_EQ(w.player->getMotorbike, "Bike1");
    EXPECT_TRUE(touch->Got("ShowButton8"));
    Leave();
    EXPECT_EQ(w.player->getMotorbike, "");
    EXPECT_TRUE(touch->Got("HideButton8"));
    // The press comes after leaving, so it must neither reach the vehicle nor deactivate the
    // player, as a mount would.
    w.PressButton8();
    EXPECT_EQ(vehicle->mounts, 0);
    EXPECT_TRUE(w.playerObject->ActiveSelf());
}

TEST_F(PlayerVehicle, Button8MountsTheVehicleInReach) {
    TouchRecorder* touch = w.AddTouch();
    Enter();
    w.PressButton8();
    EXPECT_EQ(vehicle->mounts, 1);
    EXPECT_EQ(w.playerObject->transform.Parent(), &bike->transform);
    EXPECT_NEAR(glm::length(w.playerObject->transform.LocalPosition()), 0.0f, 1e-5f);
    EXPECT_FALSE(w.playerObject->ActiveSelf());
    EXPECT_EQ(w.cam->transform.Parent(), nullptr) << "the camera is let go, keeping its pose";
    EXPECT_EQ(w.player->getMotorbike, "");
    // The saved name matches the "Player" entry that silences the blinking hint in the first-use
    // test below.
    EXPECT_TRUE(touch->Got("SaveButton8:Player"));
}

TEST_F(PlayerVehicle, AfterADismountTheEnterButtonWaitsATenthOfASecond) {
    Enter();
    w.PressButton8();
    ASSERT_EQ(vehicle->mounts, 1);
    // The vehicle puts the rider down beside it, still inside its trigger volume.
    w.playerObject->transform.SetParent(nullptr, true);
    w.playerObject->SetActive(true);
    // Camera and control are back as soon as the object is activated, before a frame has run.
    EXPECT_EQ(w.cam->transform.Parent(), &w.playerObject->transform);
    EXPECT_TRUE(w.player->control);
    w.Step();
    ASSERT_EQ(w.player->getMotorbike, "Bike1");
    w.PressButton8();
    EXPECT_EQ(vehicle->mounts, 1) << "within 0.1 s of the mount";
    // Six frames are 0.1 s by themselves, and the frame stepped before the refused press comes on
    // top.
    w.Step(6);
    w.PressButton8();
    EXPECT_EQ(vehicle->mounts, 2);
}

TEST_F(PlayerVehicle, TheEnterHintFollowsTheSavedFirstUseState) {
    // Zero or more shows the button whatever has been learnt, -1 blinks it unless "Player" is in
    // the list, and -2 sends nothing.
    struct Case {
        float count;
        std::vector<std::string> learnt;
        const char* expected;  // null: nothing sent
    } cases[] = {
        {0, {}, "ShowButton8"},         {3, {"Door"}, "ShowButton8"}, {-1, {}, "BlinkButton8"},
        {-1, {"Door"}, "BlinkButton8"}, {-1, {"Player"}, nullptr},    {-2, {}, nullptr},
    };
    TouchRecorder* touch = w.AddTouch();
    for (const Case& c : cases) {
        SCOPED_TRACE("showButton8Count " + std::to_string(c.count));
        Database::data.showButton8Count = c.count;
        Database::data.showButton8List = c.learnt;
        // Clears the hide message from the previous round's Leave, since the comparison below
        // wants exactly one message.
        touch->got.clear();
        Enter();
        if (c.expected) EXPECT_EQ(touch->got, std::vector<std::string>{c.expected});
        else EXPECT_TRUE(touch->got.empty());
        Leave();
    }
}

TEST_F(PlayerVehicle, OnlyVehicleTagsCount) {
    bike->tag = "Untagged";
    Enter();
    EXPECT_EQ(w.player->getMotorbike, "");
    Leave();
    // The tag is changed while the player is outside, so the second Enter is a new entry that
    // meets the new tag.
    bike->tag = "Car";
    Enter();
    EXPECT_EQ(w.player->getMotorbike, "Bike1");
}

}  // namespace
}  // namespace kal::test
