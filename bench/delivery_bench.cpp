// Delivery tours in the real game, headless: the frame while "MT001Delivery" is ridden up the
// avenue on a tour (the job clock, the card with its guidance, the marker), and making a tour
// over the city's addresses. Budgets: a headless frame riding a tour under 1 ms; making a tour under 0.2 ms.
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

struct Tour {
    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    Motorbike* bike = nullptr;
    Delivery* delivery = nullptr;

    Tour() {
        dir = std::filesystem::temp_directory_path() / ("kal-delivery-bench-" + std::to_string(::getpid()));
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
        bike = go->GetComponent<Motorbike>();
        delivery = go->GetComponent<Delivery>();
        InputInject::KeyDown("w");  // selects the keyboard and opens the throttle
        game->Frame();
    }
    ~Tour() {
        InputInject::ResetAll();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool Ready() const { return bike && delivery; }

    // Gets on (the tour and its panel are made in the next frame) and rides up to speed.
    void Mount() {
        bike->SetState1();
        for (int i = 0; i < 180; ++i) Frame();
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
    // Back to the south end of the avenue, speed kept, once the north end is reached; the job's
    // clock wound back, so the tour never ends.
    void Wrap() {
        if (delivery->startDelivery && delivery->deliveryTime < 60) delivery->deliveryTime = 300;
        Transform& t = *bike->transform;
        if (t.Position().z < kEndZ) return;
        const float speed = glm::length(bike->rb->Velocity());
        t.SetPositionAndRotation(Vec3(kLaneX, 0.72f, kStartZ), math::Identity());
        bike->rb->SetVelocity(Vec3(0, 0, speed));
    }

    bool left_ = false, right_ = false;
};

// One game per process: the shell's start-up runs once per run of the program.
Tour& TheTour() {
    static Tour tour;
    static bool mounted = false;
    if (tour.Ready() && !mounted) {
        tour.Mount();
        mounted = true;
    }
    return tour;
}

void BM_TourFrame(benchmark::State& state) {
    Tour& tour = TheTour();
    if (!tour.Ready() || !tour.delivery->startDelivery) {
        state.SkipWithError("the game, the delivery bike or its tour did not start");
        return;
    }
    for (auto _ : state) {
        tour.Frame();
        state.PauseTiming();
        tour.Wrap();
        state.ResumeTiming();
    }
    state.counters["speed"] = tour.bike->motorcycleVelocity;
    state.counters["jobs"] = static_cast<double>(tour.delivery->deliveries.size());
    state.counters["touring"] = tour.delivery->startDelivery;
}
BENCHMARK(BM_TourFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// A new tour as the restart makes it: the addresses looked up by tag, drawn, sorted and timed,
// the card shown again (the panel is there already).
void BM_MakeTour(benchmark::State& state) {
    Tour& tour = TheTour();
    if (!tour.Ready()) {
        state.SkipWithError("the game or the delivery bike did not start");
        return;
    }
    size_t jobs = 0, tours = 0;
    for (auto _ : state) {
        tour.delivery->StartDelivery();
        jobs += tour.delivery->deliveries.size();
        ++tours;
    }
    state.counters["adresses"] = static_cast<double>(GameObject::FindGameObjectsWithTag("Adress").size());
    state.counters["jobs"] = static_cast<double>(jobs) / static_cast<double>(tours);
}
BENCHMARK(BM_MakeTour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
