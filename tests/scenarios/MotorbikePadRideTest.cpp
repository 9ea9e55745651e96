// A delivery motorbike ridden with a game controller alone, the way a pad player does it: Play is
// tapped in the menu, and from then on only the pad: the welcome panel closed with the right
// trigger, a walk (left stick, right stick to turn, X to run) from the start point to
// "MT001Delivery", on with the right trigger, 60 units up the avenue (left stick forward, steering
// with it), the chase view with Back, brake to rest with the stick pulled back, the trigger held to
// get off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/MotorbikeTPSCam.h"
#include "game/vehicles/Player.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {
namespace {

// Signed heading error in degrees from the object's forward to the direction `to` (positive: turn
// right).
float HeadingError(const Transform& t, const Vec3& to) {
    const Vec3 f = t.Forward();
    return math::DeltaAngle(std::atan2(f.x, f.z) * math::kRad2Deg, std::atan2(to.x, to.z) * math::kRad2Deg);
}

// The engine's controller names: "JoystickAxis1" left stick x (right +), "JoystickAxis2" left
// stick y (down +), "JoystickAxis4" right stick x, "JoystickAxis6" right trigger; "joystick button
// 6" X, "joystick button 3" Back.
constexpr int kLeftX = 1, kLeftY = 2, kRightX = 4, kRightTrigger = 6;
constexpr int kX = 6, kBack = 3;

class MotorbikePadRide : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        ShellScenario::TearDown();
    }
    // Moves a controller axis, only on a change, as a hand would.
    void Axis(int axis, float v) {
        float& now = axes_[axis];
        if (now == v) return;
        now = v;
        InputInject::PadAxis(axis, v);
    }
    void Button(int button, bool down) {
        bool& now = buttons_[button];
        if (now == down) return;
        now = down;
        InputInject::PadButton(button, down);
    }
    void LetGo() {
        for (auto& [axis, v] : axes_) Axis(axis, 0);
        for (auto& [button, down] : buttons_) Button(button, false);
    }
    void PullTrigger() {
        Axis(kRightTrigger, 1);
        game->Step(2);
        Axis(kRightTrigger, 0);
        game->Step(2);
    }
    // Walks the player to `target`, turning with the right stick and running with X.
    bool WalkTo(const Vec3& target, float within, double maxSeconds) {
        const bool ok = game->StepUntil(
            [&] {
                GameObject* p = GameObject::Find("Player");
                if (!p) return true;
                const Vec3 d(target.x - p->transform.Position().x, 0, target.z - p->transform.Position().z);
                if (glm::length(d) < within) return true;
                const float err = HeadingError(p->transform, d);
                Axis(kRightX, std::clamp(err / 40, -1.0f, 1.0f));
                const bool facing = std::abs(err) < 25;
                // Slower for the last steps, so as not to run past the point.
                Axis(kLeftY, facing ? -std::clamp(glm::length(d) / 2, 0.3f, 1.0f) : 0);
                Button(kX, facing && glm::length(d) > 3);
                return false;
            },
            maxSeconds);
        LetGo();
        game->Step();
        return ok;
    }

    std::map<int, float> axes_;
    std::map<int, bool> buttons_;
};

TEST_F(MotorbikePadRide, WalkMountRideAndGetOffWithThePadOnly) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    GameObject* bikeObject = GameObject::Find("MT001Delivery");
    ASSERT_TRUE(bikeObject);
    Motorbike* b = bikeObject->GetComponent<Motorbike>();
    auto* im = GameObject::Find("InputManager")->GetComponent<InputManager>();

    // The first pull of the trigger selects the controller and, on a new save, closes the welcome.
    PullTrigger();
    ASSERT_EQ(*im->inputType, InputManager::kJoystick);
    if (GameObject::Find("WellcomePanel")) PullTrigger();
    EXPECT_FALSE(GameObject::Find("WellcomePanel"));
    EXPECT_FALSE(GameObject::Find("Touch")) << "the touch controls make way for the pad";
    EXPECT_EQ(Input::CursorLock(), CursorLockMode::Locked);

    Player* player = GameObject::Find("Player")->GetComponent<Player>();
    ASSERT_TRUE(WalkTo({57, 0, 19}, 1.0f, 25)) << "past the garage's front";
    ASSERT_TRUE(WalkTo({57, 0, 5}, 1.0f, 25)) << "to the cross street";
    ASSERT_TRUE(WalkTo({3, 0, 5}, 1.0f, 35)) << "along it";
    ASSERT_TRUE(WalkTo({1.0f, 0, 0}, 0.4f, 20)) << "up to the bike's side";
    game->Step(5);
    ASSERT_EQ(player->getMotorbike, "MT001Delivery") << "in reach of the bike";

    PullTrigger();
    ASSERT_EQ(b->state, 1) << "on with the right trigger";
    EXPECT_FALSE(GameObject::Find("Player"));
    game->Advance(1.0);

    // Up the avenue on the right lane, the left stick forward and steering toward a point ahead.
    const Vec3 start = bikeObject->transform.Position();
    float fastest = 0;
    bool chase = false;
    game->StepUntil(
        [&] {
            const Vec3 p = bikeObject->transform.Position();
            if (p.z >= start.z + 60) return true;
            const float err = HeadingError(*b->transform, Vec3(2.5f - p.x, 0, 12));
            Axis(kLeftX, std::clamp(err / 20, -1.0f, 1.0f));
            Axis(kLeftY, -1);
            fastest = std::max(fastest, b->motorcycleVelocity);
            if (!chase && p.z > start.z + 30) {
                chase = true;
                Button(kBack, true);  // the view button
                game->Step();
                Button(kBack, false);
            }
            return false;
        },
        30);
    Axis(kLeftX, 0);
    const Vec3 end = bikeObject->transform.Position();
    EXPECT_GE(end.z - start.z, 60) << "rode up the avenue";
    EXPECT_NEAR(end.x, 2.5f, 1.5f) << "in its lane";
    EXPECT_GT(fastest, 0.6f * b->maxForwardVelocity);
    EXPECT_GT(bikeObject->transform.Up().y, 0.95f) << "upright";
    EXPECT_TRUE(Camera::Main()->gameObject->GetComponent<MotorbikeTPSCam>()) << "the chase view";

    // Stick pulled back to brake to rest, then the trigger held to get off.
    Axis(kLeftY, 1);
    ASSERT_TRUE(game->StepUntil([&] { return std::abs(b->motorcycleVelocity) < 0.05f; }, 10)) << "brakes to rest";
    Axis(kLeftY, 0);
    game->Step(10);
    Axis(kRightTrigger, 1);
    ASSERT_TRUE(game->StepUntil([&] { return b->state == 0; }, 3)) << "gets off";
    Axis(kRightTrigger, 0);
    GameObject* onFoot = GameObject::Find("Player");
    ASSERT_TRUE(onFoot);
    EXPECT_LT(glm::length(onFoot->transform.Position() - bikeObject->transform.Position()), 2.5f);
    EXPECT_EQ(*im->inputType, InputManager::kJoystick) << "the pad drove throughout";
}

}  // namespace
}  // namespace kal::test
