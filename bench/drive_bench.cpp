// A car driven through the city, headless: the real game (shell, city, input, physics, audio off)
// with CR1, CR2 and CR3 parked along the west side of Avenida Brasil and the delivery car driven up
// its east lane at full throttle, kept in lane with the keyboard's a and d.
//   BM_DriveFrame: the whole headless frame. Budget: under 1 ms.
//   BM_PhysicsStepDriving: one physics step: the driven car's own step and the physics world's
//   (the city, the three parked cars, the driven one). Budget: under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Car.h"

namespace kal {
namespace {

constexpr float kLaneX = 2.5f;
constexpr float kStartZ = 0;
constexpr float kEndZ = 200;

struct Drive {
    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    Car* car = nullptr;

    Drive() {
        dir = std::filesystem::temp_directory_path() / ("kal-drive-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Options o;
        o.headless = true;
        o.dataDir = dir.string();
        game = std::make_unique<Game>(o);
        std::string error;
        if (!game->Start(error)) return;
        World& w = game->GetWorld();
        for (int i = 0; i < 600 && w.ActiveSceneName() != "System"; ++i) game->Frame();
        game->Frame();
        if (!Camera::Main()) {
            GameObject* cam = w.CreateObject("Main Camera");
            cam->tag = "MainCamera";
            cam->AddComponent<Camera>();
        }
        const char* parked[] = {"CR1", "CR2", "CR3"};
        for (int i = 0; i < 3; ++i) {
            const Template* t = w.GetAssets()->FindTemplate(parked[i]);
            if (!t) return;
            GameObject* go = w.Instantiate(*t, Vec3(-kLaneX, 0.698f, 40.0f + 40 * i), math::Euler(0, 180, 0));
            go->name = parked[i];
        }
        const Template* t = w.GetAssets()->FindTemplate("car1Delivery");
        if (!t) return;
        GameObject* go = w.Instantiate(*t, Vec3(kLaneX, 0.698f, kStartZ), math::Identity());
        go->name = "car1Delivery";
        car = go->GetComponent<Car>();
        InputInject::KeyDown("w");  // selects the keyboard and opens the throttle
        game->Frame();
        car->SetState1();
        for (int i = 0; i < 240; ++i) Frame();  // up to speed
    }
    ~Drive() {
        InputInject::ResetAll();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // One frame, keeping to the lane by tapping a and d like a driver.
    void Frame() {
        Steer();
        game->Frame();
    }
    void Steer() {
        const Vec3 p = car->transform->Position();
        const Vec3 f = car->transform->Forward();
        const float have = std::atan2(f.x, f.z) * math::kRad2Deg;
        const float want = std::atan2(kLaneX - p.x, 14.0f) * math::kRad2Deg;
        const float err = math::DeltaAngle(have, want);
        Key("d", err > 3, right_);
        Key("a", err < -3, left_);
    }
    void Key(const char* key, bool on, bool& held) {
        if (on == held) return;
        held = on;
        if (on) {
            InputInject::KeyDown(key);
        } else {
            InputInject::KeyUp(key);
        }
    }
    // Back to the south end of the avenue, speed kept, once the north end is reached (or, when
    // nothing steers, once the car has drifted out of its lane).
    void Wrap() {
        Transform& t = *car->transform;
        if (t.Position().z < kEndZ && std::abs(t.Position().x - kLaneX) < 1) return;
        const float speed = glm::length(car->rb->Velocity());
        t.SetPositionAndRotation(Vec3(kLaneX, 0.72f, kStartZ), math::Identity());
        car->rb->SetVelocity(Vec3(0, 0, speed));
    }

    bool left_ = false, right_ = false;
};

// One game per process: the shell's start-up runs once per run of the program.
Drive& TheDrive() {
    static Drive drive;
    return drive;
}

void BM_DriveFrame(benchmark::State& state) {
    Drive& drive = TheDrive();
    if (!drive.car) {
        state.SkipWithError("the game or the car templates did not load");
        return;
    }
    float slowest = 1e9f;
    for (auto _ : state) {
        drive.Frame();
        state.PauseTiming();
        slowest = std::min(slowest, drive.car->motorcycleVelocity);
        drive.Wrap();
        state.ResumeTiming();
    }
    state.counters["speed"] = drive.car->motorcycleVelocity;
    state.counters["driven"] = drive.car->state;
    state.counters["slowest"] = slowest;
}
BENCHMARK(BM_DriveFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The input is the one the frames above left (throttle open); the step is timed on its own.
void BM_PhysicsStepDriving(benchmark::State& state) {
    Drive& drive = TheDrive();
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!drive.car || !physics) {
        state.SkipWithError("the game or the car templates did not load");
        return;
    }
    if (GameObject* im = GameObject::Find("InputManager"))
        if (auto* input = im->GetComponent<InputManager>()) input->axis1 = 0;
    Time::deltaTime = Time::fixedDeltaTime;
    for (auto _ : state) {
        drive.car->FixedUpdate();
        physics->FixedStep(Time::fixedDeltaTime);
        state.PauseTiming();
        drive.Wrap();
        state.ResumeTiming();
    }
    state.counters["speed"] = drive.car->motorcycleVelocity;
}
BENCHMARK(BM_PhysicsStepDriving)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
