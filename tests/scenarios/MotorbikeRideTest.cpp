// A delivery motorbike ridden the way a first-time player does it: start the game, agree to the
// privacy notice, close the welcome panel, then with the keyboard walk from the start point to
// "MT001Delivery" at its depot, get on with "f", ride 100 units up the avenue, brake to rest, hold
// "f" to get off. Pictures of the first-person and chase views are
// written to $KAL_SHOT_DIR (or a temporary directory) for a person to look at; only those four
// frames are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/MotorbikeFPSCam.h"
#include "game/vehicles/MotorbikeTPSCam.h"
#include "game/vehicles/Player.h"
#include "tests/scenarios/ShellFixture.h"
#include "tests/scenarios/ShotSupport.h"

namespace kal::test {
namespace {

// Signed heading error in degrees from the object's forward to the direction `to` (positive: turn
// right).
float HeadingError(const Transform& t, const Vec3& to) {
    const Vec3 f = t.Forward();
    const float have = std::atan2(f.x, f.z) * math::kRad2Deg;
    const float want = std::atan2(to.x, to.z) * math::kRad2Deg;
    return math::DeltaAngle(have, want);
}

class MotorbikeRide : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        render.reset();
        ShellScenario::TearDown();
    }

    // Holds `key` when `on`, releases it otherwise (only on a change, as a finger would).
    void Key(const char* key, bool on) {
        bool& held = keys_[key];
        if (held == on) return;
        held = on;
        if (on) {
            InputInject::KeyDown(key);
        } else {
            InputInject::KeyUp(key);
        }
    }
    void ReleaseAll() {
        for (auto& [k, held] : keys_) {
            if (held) InputInject::KeyUp(k);
            held = false;
        }
    }

    // Walks the player on foot to `target` (horizontal), turning with the arrow keys and running.
    bool WalkTo(const Vec3& target, float within, double maxSeconds) {
        const bool ok = game->StepUntil(
            [&] {
                GameObject* p = GameObject::Find("Player");
                if (!p) return true;
                const Vec3 d(target.x - p->transform.Position().x, 0, target.z - p->transform.Position().z);
                if (glm::length(d) < within) return true;
                const float err = HeadingError(p->transform, d);
                Key("right", err > 4);
                Key("left", err < -4);
                Key("w", std::abs(err) < 25);
                Key("left shift", std::abs(err) < 25);
                return false;
            },
            maxSeconds);
        ReleaseAll();
        return ok;
    }

    // Rides along the line x = laneX toward +Z until z passes `untilZ`, throttle held, steering
    // with a and d toward a point 12 units ahead on the line.
    void RideNorth(Motorbike* b, float laneX, float untilZ, const std::function<void()>& each) {
        game->StepUntil(
            [&] {
                const Vec3 p = b->transform->Position();
                if (p.z >= untilZ) return true;
                const float err = HeadingError(*b->transform, Vec3(laneX - p.x, 0, 12));
                Key("d", err > 3);
                Key("a", err < -3);
                Key("w", true);
                each();
                return false;
            },
            40);
    }

    // Draws the frame after one more step, writes it and checks that it shows a city.
    void Shot(const std::string& name) {
        if (!render) return;
        game->Step();
        render->Render();
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((ShotDir(*dataDir) / (name + ".png")).string(), error)) << error;
        const FramePixels frame = render->ReadPixels();
        ASSERT_GT(frame.width, 0);
        // A drawn city, not an empty frame: many colours.
        std::set<uint32_t> colours;
        for (int y = 0; y < frame.height; y += 4)
            for (int x = 0; x < frame.width; x += 4) {
                const uint8_t* px = frame.At(x, y);
                colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
            }
        EXPECT_GT(colours.size(), 20u) << name;
    }

    std::unique_ptr<RenderModule> render;
    std::map<const char*, bool> keys_;
};

TEST_F(MotorbikeRide, WalkMountRideAHundredUnitsBrakeAndGetOff) {
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play");
    Tap("SystemManager/PrivacyPanel/Panel/Agree");
    RunLoader();
    Tap("SystemManager/WellcomePanel/Panel/Done");
    GameObject* bikeObject = GameObject::Find("MT001Delivery");
    ASSERT_TRUE(bikeObject) << "the loader places the delivery motorbike";
    Motorbike* b = bikeObject->GetComponent<Motorbike>();
    ASSERT_TRUE(b);
    EXPECT_TRUE(bikeObject->CompareTag("Motorbike"));
    EXPECT_EQ(b->state, 0);
    EXPECT_NEAR(glm::length(bikeObject->transform.Position() - Vec3(0, 0.698f, -1)), 0, 0.01f) << "at its depot";
    ASSERT_TRUE(GameObject::Find("Motorbike2Delivery"));
    render = OpenTestRenderer();

    // Any key selects the keyboard; then walk round the garage, down the street and across to the depot.
    InputInject::KeyDown("w");
    game->Step();
    InputInject::KeyUp("w");
    Player* player = GameObject::Find("Player")->GetComponent<Player>();
    ASSERT_TRUE(WalkTo({57, 0, 19}, 1.0f, 20)) << "past the garage's front";
    ASSERT_TRUE(WalkTo({57, 0, 5}, 1.0f, 20)) << "to the cross street";
    ASSERT_TRUE(WalkTo({3, 0, 5}, 1.0f, 30)) << "along it";
    ASSERT_TRUE(WalkTo({1.0f, 0, 0}, 0.4f, 20)) << "up to the bike's side";
    game->Step(5);
    EXPECT_EQ(player->getMotorbike, "MT001Delivery") << "in reach of the bike";

    InputInject::KeyDown("f");
    game->Step();
    InputInject::KeyUp("f");
    game->Step();
    ASSERT_EQ(b->state, 1) << "mounted with f";
    EXPECT_FALSE(GameObject::Find("Player")) << "the player rides";
    EXPECT_TRUE(Camera::Main()->gameObject->GetComponent<MotorbikeFPSCam>());
    game->Advance(1.0);
    Shot("MotorbikeParkedFirstPerson");

    // Ride: turn right into the avenue and go 100 units north, keeping to the right lane.
    const Vec3 start = bikeObject->transform.Position();
    bool shotFps = false, shotTps = false;
    float fastest = 0, lowest = 10, highest = -10;
    RideNorth(b, 2.5f, start.z + 100, [&] {
        const Vec3 p = bikeObject->transform.Position();
        fastest = std::max(fastest, b->motorcycleVelocity);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        if (!shotFps && p.z > start.z + 40) {
            shotFps = true;
            Shot("MotorbikeRideFirstPerson");
            InputInject::KeyDown("left ctrl");  // the view button: chase camera
            game->Step();
            InputInject::KeyUp("left ctrl");
        }
        if (!shotTps && p.z > start.z + 60) {
            shotTps = true;
            EXPECT_TRUE(Camera::Main()->gameObject->GetComponent<MotorbikeTPSCam>());
            Shot("MotorbikeRideChase");
        }
    });
    ReleaseAll();
    const Vec3 end = bikeObject->transform.Position();
    EXPECT_GE(end.z - start.z, 100) << "rode a hundred units";
    EXPECT_NEAR(end.x, 2.5f, 1.5f) << "in its lane";
    EXPECT_GT(fastest, 0.8f * b->maxForwardVelocity);
    EXPECT_GT(lowest, 0.3f) << "never sank into the street";
    EXPECT_LT(highest, 1.5f) << "never jumped";
    EXPECT_GT(bikeObject->transform.Up().y, 0.95f) << "upright";

    // Brake to rest, then hold f to get off.
    InputInject::KeyDown("s");
    ASSERT_TRUE(game->StepUntil([&] { return std::abs(b->motorcycleVelocity) < 0.05f; }, 10)) << "brakes to rest";
    InputInject::KeyUp("s");
    game->Step(10);
    InputInject::KeyDown("f");
    ASSERT_TRUE(game->StepUntil([&] { return b->state == 0; }, 3)) << "gets off";
    InputInject::KeyUp("f");
    GameObject* onFoot = GameObject::Find("Player");
    ASSERT_TRUE(onFoot);
    EXPECT_LT(glm::length(onFoot->transform.Position() - bikeObject->transform.Position()), 2.5f) << "beside the bike";
    EXPECT_EQ(Camera::Main()->transform->Parent(), &onFoot->transform);
    game->Step(30);
    Shot("MotorbikeParkedAfterRide");
}

}  // namespace
}  // namespace kal::test
