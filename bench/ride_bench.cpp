// The headless game frame while a motorbike is ridden at speed through the city: the real game
// (shell, city, input, physics, audio off) with "MT001Delivery" ridden up the avenue at full
// throttle, steered by the keyboard keys. Budget: a headless frame under 1 ms.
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
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/delivery/Delivery.h"
#include "game/vehicles/Motorbike.h"

namespace kal {
namespace {

constexpr float kLaneX = 2.5f;
constexpr float kStartZ = 0;
constexpr float kEndZ = 200;

struct Ride {
    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    Motorbike* bike = nullptr;

    Ride() {
        dir = std::filesystem::temp_directory_path() / ("kal-ride-bench-" + std::to_string(::getpid()));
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
        const Template* t = w.GetAssets()->FindTemplate("MT001Delivery");
        if (!t) return;
        GameObject* go = w.Instantiate(*t, Vec3(kLaneX, 0.698f, kStartZ), math::Euler(0, 0, 0));
        go->name = "MT001Delivery";
        // The ride alone: a tour would end in its statement and stop the bike (delivery_bench
        // measures the ride on a tour).
        if (auto* tour = go->GetComponent<Delivery>()) w.Destroy(tour);
        bike = go->GetComponent<Motorbike>();
        InputInject::KeyDown("w");  // selects the keyboard and opens the throttle
        game->Frame();
        bike->SetState1();
        for (int i = 0; i < 180; ++i) Frame();  // up to speed
    }
    ~Ride() {
        InputInject::ResetAll();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // One frame, keeping to the lane by tapping a and d like a rider.
    void Frame() {
        const Vec3 p = bike->transform->Position();
        const Vec3 f = bike->transform->Forward();
        const float have = std::atan2(f.x, f.z) * math::kRad2Deg;
        const float want = std::atan2(kLaneX - p.x, 12.0f) * math::kRad2Deg;
        const float err = math::DeltaAngle(have, want);
        Steer("d", err > 3, right_);
        Steer("a", err < -3, left_);
        game->Frame();
    }
    void Steer(const char* key, bool on, bool& held) {
        if (on == held) return;
        held = on;
        if (on) {
            InputInject::KeyDown(key);
        } else {
            InputInject::KeyUp(key);
        }
    }
    // Back to the south end of the avenue, speed kept, once the north end is reached.
    void Wrap() {
        Transform& t = *bike->transform;
        if (t.Position().z < kEndZ) return;
        const float speed = glm::length(bike->rb->Velocity());
        t.SetPositionAndRotation(Vec3(kLaneX, 0.72f, kStartZ), math::Identity());
        bike->rb->SetVelocity(Vec3(0, 0, speed));
    }

    bool left_ = false, right_ = false;
};

// One game per process: the shell's start-up runs once per run of the program.
Ride& TheRide() {
    static Ride ride;
    return ride;
}

void BM_RideFrame(benchmark::State& state) {
    Ride& ride = TheRide();
    if (!ride.bike) {
        state.SkipWithError("the game or the motorbike template did not load");
        return;
    }
    float slowest = 1e9f;
    for (auto _ : state) {
        ride.Frame();
        state.PauseTiming();
        slowest = std::min(slowest, ride.bike->motorcycleVelocity);
        ride.Wrap();
        state.ResumeTiming();
    }
    state.counters["speed"] = ride.bike->motorcycleVelocity;
    state.counters["ridden"] = ride.bike->state;
    state.counters["slowest"] = slowest;
}
BENCHMARK(BM_RideFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
