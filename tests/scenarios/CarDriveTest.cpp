// A car driven in the city the way a player does it, with the keyboard: the world loader has placed
// the delivery car at its depot; a sedan handed out beside the player on Rua Sete de Setembro is
// taken with "f" and driven east: full throttle to top speed, a stop from there, a slalom across
// both lanes, a crash into a building, reversing out, "e" to be put back on the road at the spawn
// point, and west from there with the right wheels up on the kerb of the square. Throughout, the car must stay
// upright, on its wheels (never sunk into the street, never thrown up) and under control. The first-person and chase
// views are pictured on the way to $KAL_SHOT_DIR (or a temporary directory).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "ShotSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/CarFPSCam.h"
#include "game/vehicles/CarTPSCam.h"
#include "game/vehicles/Player.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {
namespace {

// The right-hand lane of Rua Sete de Setembro going east (+X); the road runs from z -94 to -86,
// its south pavement (0.15 high) from -94 to -96.5, then the building fronts.
constexpr float kStreetZ = -90;
constexpr float kRightLane = -92;
constexpr float kLeftLane = -88;
// Going west on Rua das Flores (the road from z 1 to 9) from the spawn point: the square's raised
// slab on the right from x 31 down to 4.
constexpr float kFloresLane = 7;
constexpr float kSquareKerbLane = 9;  // right wheels on the square, left wheels on the road

// Signed heading error in degrees from the object's forward to the direction `to` (positive: turn
// right).
float HeadingError(const Transform& t, const Vec3& to) {
    const Vec3 f = t.Forward();
    const float have = std::atan2(f.x, f.z) * math::kRad2Deg;
    const float want = std::atan2(to.x, to.z) * math::kRad2Deg;
    return math::DeltaAngle(have, want);
}

class CarDrive : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        if (render && rendering && game) game->world().RemoveModule(render.get());
        render.reset();
        ShellScenario::TearDown();
    }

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

    // One frame, watching what must hold all the time.
    void Where(const char* what) {
        const Vec3 p = car->transform->Position();
        std::printf("[ where    ] %-10s t=%.2f x=%.2f z=%.2f y=%.3f v=%.2f yaw=%.1f\n", what, Time::unscaledTime, p.x,
                    p.z, p.y, car->motorcycleVelocity, car->transform->EulerAngles().y);
    }
    void Frame() {
        game->Step();
        const Vec3 p = car->transform->Position();
        lowestUp = std::min(lowestUp, car->transform->Up().y);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    // Frames until `done` holds or `seconds` pass; false on the time running out.
    template <class F>
    bool Until(F done, double seconds) {
        const double until = Time::unscaledTime + seconds;
        while (!done()) {
            if (Time::unscaledTime >= until) return false;
            Frame();
        }
        return true;
    }
    // Steers toward the lane z = `lane` with a and d, as a driver does: looking 14 units ahead and
    // letting go early when the car is already turning the right way. `throttle`: w (1), s (-1) or
    // neither (0); w is let go above `maxSpeed`. Each key changes at most once a frame (the input
    // takes one change of a key per frame). Runs until `done` or `seconds` pass; false on the time
    // running out.
    template <class F>
    bool DriveLane(float lane, int throttle, double seconds, F done, float maxSpeed = 1000) {
        const double until = Time::unscaledTime + seconds;
        float lastHeading = Heading();
        while (!done()) {
            if (Time::unscaledTime >= until) return false;
            const Vec3 p = car->transform->Position();
            const float ahead = car->transform->Forward().x > 0 ? 14.0f : -14.0f;
            const float err = HeadingError(*car->transform, Vec3(ahead, 0, lane - p.z));
            const float turning = math::DeltaAngle(lastHeading, Heading()) / Time::deltaTime;
            lastHeading = Heading();
            const float soon = err - 0.3f * turning;
            Key("d", soon > 2.5f);
            Key("a", soon < -2.5f);
            Key("w", throttle > 0 && car->motorcycleVelocity < maxSpeed);
            Key("s", throttle < 0);
            Frame();
            maxHeadingError = std::max(maxHeadingError, std::abs(err));
        }
        return true;
    }
    float Heading() const {
        const Vec3 f = car->transform->Forward();
        return std::atan2(f.x, f.z) * math::kRad2Deg;
    }

    void OpenRenderer() {
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        std::string error;
        if (!render->Open(error)) {
            ADD_FAILURE() << "no renderer: " << error;
            render.reset();
        }
    }
    // Draws one frame (only this one: the rest of the drive stays headless) and keeps it.
    void Shot(const std::string& name) {
        if (!render) return;
        game->world().AddModule(render.get());
        rendering = true;
        Screen::SetResolution(640, 360, false);
        Frame();
        game->world().RemoveModule(render.get());
        rendering = false;
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((ShotDir(*dataDir) / (name + ".png")).string(), error)) << error;
        const FramePixels frame = render->ReadPixels();
        ASSERT_GT(frame.width, 0);
        std::set<uint32_t> colours;
        for (int y = 0; y < frame.height; y += 4)
            for (int x = 0; x < frame.width; x += 4) {
                const uint8_t* px = frame.At(x, y);
                colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
            }
        EXPECT_GT(colours.size(), 20u) << name;
    }

    // The highest ground contact of the right-hand wheels: the pavement's top when they are on it.
    float RightWheelsGround() const {
        float top = -1;
        for (WheelCollider* w : {car->frontRightWheelCollider.Get(), car->backRightWheelCollider.Get()}) {
            WheelHit hit;
            if (w && w->GetGroundHit(hit)) top = std::max(top, hit.point.y);
        }
        return top;
    }

    std::unique_ptr<RenderModule> render;
    bool rendering = false;
    std::map<const char*, bool> keys_;
    Car* car = nullptr;
    float lowestUp = 1, lowest = 10, highest = -10, maxHeadingError = 0;
};

TEST_F(CarDrive, ThrottleSlalomStopKerbWallAndReset) {
    // The player owns the sedan, so the shop has no stand offering another copy of that name.
    WriteSave([](Data& d) {
        d.setup = true;
        d.userMotorbikes = {{"CR2", 5, 7000}};
    });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();

    // The loader's delivery car, parked at its depot: frozen, solid, on its wheels.
    GameObject* delivery = GameObject::Find("car1Delivery");
    ASSERT_TRUE(delivery) << "the loader places the delivery car";
    EXPECT_TRUE(delivery->CompareTag("Car"));
    Car* deliveryCar = delivery->GetComponent<Car>();
    ASSERT_TRUE(deliveryCar);
    EXPECT_EQ(deliveryCar->state, 0);
    EXPECT_NEAR(glm::length(delivery->transform.Position() - Vec3(67, 0.698f, 125)), 0, 0.01f);
    EXPECT_FALSE(deliveryCar->trigger->isTrigger);
    EXPECT_NEAR(deliveryCar->frontLeftVisualWheel->transform.Position().y, 0.31f, 0.02f) << "its wheels on the road";

    // A sedan as the garage hands one out, and the player beside it.
    GameObject* sedan = game->world().Instantiate(*game->game().GetAssets().FindTemplate("CR2"),
                                                  Vec3(-95, 0.698f, kRightLane), math::Euler(0, 90, 0));
    sedan->name = "CR2";
    car = sedan->GetComponent<Car>();
    GameObject* walker = GameObject::Find("Player");
    ASSERT_TRUE(walker);
    walker->transform.SetPosition(Vec3(-95, 1, kRightLane + 1.2f));
    Player* player = walker->GetComponent<Player>();
    SelectKeyboard();
    game->Step(5);
    ASSERT_EQ(player->getMotorbike, "CR2") << "in reach of the car";
    Press("f");
    Release("f");
    ASSERT_EQ(car->state, 1) << "in with f";
    EXPECT_TRUE(Camera::Main()->gameObject->GetComponent<CarFPSCam>());
    OpenRenderer();
    game->Advance(1.0);

    // Full throttle.
    const double start = Time::unscaledTime;
    ASSERT_TRUE(DriveLane(kRightLane, 1, 10, [&] { return car->motorcycleVelocity >= 0.9f * car->maxForwardVelocity; }))
        << "reaches nine tenths of its top speed";
    const double toTop = Time::unscaledTime - start;
    Shot("CarDriveFirstPerson");
    EXPECT_LT(toTop, 7.0);
    EXPECT_NEAR(car->transform->Position().z, kRightLane, 0.6f) << "in its lane";

    // At full speed, the brake: a straight, short stop.
    ReleaseAll();
    const Vec3 brakeAt = car->transform->Position();
    const float headingAtBrake = car->transform->EulerAngles().y;
    const float speedAtBrake = car->motorcycleVelocity;
    Key("s", true);
    const double brakeStart = Time::unscaledTime;
    ASSERT_TRUE(Until([&] { return std::abs(car->motorcycleVelocity) < 0.05f; }, 6)) << "comes to rest";
    Key("s", false);
    const float stopDistance = glm::length(car->transform->Position() - brakeAt);
    EXPECT_GT(speedAtBrake, 0.85f * car->maxForwardVelocity);
    EXPECT_LT(stopDistance, 20) << "from " << speedAtBrake;
    EXPECT_LT(Time::unscaledTime - brakeStart, 3.5);
    EXPECT_LT(std::abs(math::DeltaAngle(headingAtBrake, car->transform->EulerAngles().y)), 4) << "straight";

    // Slalom from rest: from lane to lane every 26 units, at full throttle, the chase view on.
    Where("slalom");
    InputInject::KeyDown("left ctrl");
    Frame();
    InputInject::KeyUp("left ctrl");
    EXPECT_TRUE(Camera::Main()->gameObject->GetComponent<CarTPSCam>());
    float slalomWidest = 0;
    maxHeadingError = 0;
    for (int gate = 0; gate < 3; ++gate) {
        const float lane = gate % 2 == 0 ? kLeftLane : kRightLane;
        const float endX = car->transform->Position().x + 26;
        float closest = 10;
        DriveLane(lane, 1, 5, [&] {
            const Vec3 p = car->transform->Position();
            closest = std::min(closest, std::abs(p.z - lane));
            slalomWidest = std::max(slalomWidest, std::abs(p.z - kStreetZ));
            return p.x >= endX;
        });
        EXPECT_LT(closest, 1.1f) << "gate " << gate << " reached";
        if (gate == 1) Shot("CarDriveChase");
    }
    EXPECT_LT(slalomWidest, 3.2f) << "never off the road";
    EXPECT_LT(maxHeadingError, 45) << "under control";

    // Out of the last gate in the left-hand lane, hard left across the pavement into a building.
    Where("wall");
    ReleaseAll();
    Key("w", true);
    Key("a", true);
    const float speedIntoWall = car->motorcycleVelocity;
    float impact = 0;
    float before = car->motorcycleVelocity;
    Until(
        [&] {
            if (before - car->motorcycleVelocity > 3) impact = before;  // a sudden stop: the wall
            before = car->motorcycleVelocity;
            return impact > 0 || car->transform->Position().z > -81;
        },
        5);
    ReleaseAll();
    Where("crashed");
    EXPECT_GT(impact, 10) << "hit something hard, turning in at " << speedIntoWall;
    EXPECT_LT(car->transform->Position().z, -83) << "stopped by the wall";
    Until([] { return false; }, 1.0);
    EXPECT_GT(car->transform->Up().y, 0.9f) << "on its wheels after the crash";

    // Reverse out, then "e" puts the car back on the road at the spawn point on Rua das Flores.
    const Vec3 crashedAt = car->transform->Position();
    Key("s", true);
    Until([] { return false; }, 2.0);
    Key("s", false);
    EXPECT_GT(glm::length(car->transform->Position() - crashedAt), 1) << "backs away from the wall";
    const float lowestBeforeReset = lowest;
    Key("e", true);  // held over a few frames: the reset runs in the physics step
    Until([] { return false; }, 0.1);
    Key("e", false);
    EXPECT_LT(glm::length(car->transform->Position() - Vec3(50, 0.5f, 8)), 0.2f) << "put back at the spawn point";
    Until([] { return false; }, 1.0);
    lowest = lowestBeforeReset;  // the spawn point is a little below the height the car settles at

    // Westwards along the square: its kerb under the right-hand wheels, and down again.
    Where("kerb");
    float kerbTop = -1;
    float slowestOnKerb = 100;
    DriveLane(
        kSquareKerbLane, 1, 10,
        [&] {
            const float x = car->transform->Position().x;
            if (x < 26) {
                kerbTop = std::max(kerbTop, RightWheelsGround());
                slowestOnKerb = std::min(slowestOnKerb, car->motorcycleVelocity);
            }
            return x < 18;
        },
        8);
    EXPECT_NEAR(kerbTop, 0.15f, 0.03f) << "the right wheels rode on the square's kerb";
    EXPECT_GT(slowestOnKerb, 2) << "not held up by the kerb";
    EXPECT_TRUE(DriveLane(kFloresLane, 1, 6, [&] {
        return std::abs(car->transform->Position().z - kFloresLane) < 0.4f;
    })) << "back down on the road";
    ReleaseAll();
    Where("end");

    std::printf(
        "[ drive    ] to 0.9 top %.2f s, slalom widest %.2f, stop %.1f units from %.1f, impact %.1f, kerb %.3f,"
        " lowest up %.3f, origin %.3f .. %.3f\n",
        toTop, slalomWidest, stopDistance, speedAtBrake, impact, kerbTop, lowestUp, lowest, highest);
    EXPECT_GT(lowestUp, 0.85f) << "never tipped over";
    EXPECT_GT(lowest, 0.5f) << "never sank into the street";
    EXPECT_LT(highest, 1.2f) << "never thrown up";
}

}  // namespace
}  // namespace kal::test
