// Shared set-ups of the city benchmarks: the city rendered at 640 x 360 on software GL from the
// player's eyes (frame_bench, farcity_bench), the headless game with the player walking through it
// (game_bench, farcity_bench), and copies of the city placed far out of view (farcity_bench).
#pragma once

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// Callgrind's requests (valgrind's headers); without them the instruction counts are not taken.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

#include "KeptFrames.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/input/InputManager.h"
#include "game/shell/Initializer.h"
#include "game/world/Atmosphere.h"

namespace kal::bench {

// Where the player starts in every city benchmark.
inline const Vec3 kStart{50, 1, 20};
constexpr float kStartYaw = 150;

// The player's heading in frame i of a rendered benchmark: all round the circle, evenly spread
// over any number of frames (steps of the golden ratio of a turn), so that the mean frame does not
// depend on how many frames a run happens to take.
inline float ViewYaw(int64_t frame) {
    const double turns = double(frame) * 0.6180339887498949;
    return kStartYaw + float((turns - std::floor(turns)) * 360.0);
}

// Copies of the city 3,000 units from the start point: beyond the camera's far plane (1,000) and
// every level-of-detail distance, so nothing of them is ever seen.
inline const Vec3 kFarCopies[4] = {{3000, 0, 0}, {-3000, 0, 0}, {0, 0, 3000}, {0, 0, -3000}};

// The game-scene manager's level-of-detail pass, as it runs in play once a second: scenery
// tagged "LOD" shows within the distance its name ends in.
inline void HideFarScenery(World& world, const Vec3& player) {
    for (GameObject* o : world.FindGameObjectsWithTag("LOD")) {
        const auto cut = o->name.find('_');
        const float threshold = cut == std::string::npos ? 100.0f : std::stof(o->name.substr(cut + 1));
        o->SetActive(glm::length(o->transform.Position() - player) < threshold);
    }
}

// The scene's input object (made when there is none) with no device feeding it: a benchmark sets
// its axes itself.
inline InputManager* IdleInput(World& world) {
    GameObject* im = world.Find("InputManager");
    if (!im) im = world.CreateObject("InputManager");
    auto* input = im->GetComponent<InputManager>();
    if (!input) input = im->AddComponent<InputManager>();
    input->SetEnabled(false);
    for (Transform* source : im->transform.Children()) source->gameObject->SetActive(false);
    return input;
}

inline void AddFarCopies(World& world, const Assets& assets, int copies) {
    const Template* city = assets.FindTemplate("City");
    for (int i = 0; i < copies && city; ++i) world.Instantiate(*city, kFarCopies[i % 4], math::Identity());
}

// The city by day or night at the start point, rendered into a hidden 640 x 360 window, with
// `copies` far copies of the city beside it.
struct CityScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderModule> render;
    GameObject* player = nullptr;
    std::vector<GameObject*> lodGroups;  // of the city at the start point

    bool Open(int hour, int copies, std::string& error) {
        log::SetQuiet(true);
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        physics = std::make_unique<PhysicsWorld>(world);
        RenderOptions options{
            .windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false};
        KeepFrames(options, false);  // as in the game
        render = std::make_unique<RenderModule>(options);
        if (!render->Open(error)) return false;
        world.AddModule(render.get());
        Screen::SetResolution(640, 360, false);
        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        // The game scene's input object: the player looks for it until it is there.
        IdleInput(world);
        world.Instantiate("City");
        lodGroups = world.FindGameObjectsWithTag("LOD");
        AddFarCopies(world, assets, copies);
        player = world.Instantiate(*assets.FindTemplate("Player"), kStart, math::Euler(0, kStartYaw, 0));
        HideFarScenery(world, player->transform.Position());
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
        return true;
    }
    // One frame, finished: the software rasteriser's threads have drawn every pixel of it. (Not
    // read back: the game never reads its frames, and reading one costs about 1.5 ms here.)
    void Frame() {
        world.Step(1.0f / 60.0f);
        glFinish();
    }
    ~CityScene() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Clock::SetSource({});
    }
};

// The headless game in the game scene, the player walking a wide circle from the start point
// (physics, triggers, every component's frame step, the delayed calls), with `copies` far copies
// of the city and the level-of-detail pass run once when `hideFar`.
struct WalkingGame {
    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;

    bool Start(int copies, bool hideFar, std::string& error) {
        log::SetQuiet(true);
        dataDir = std::filesystem::temp_directory_path() / ("kal-game-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        Options options;
        options.headless = true;
        options.dataDir = dataDir.string();
        game = std::make_unique<Game>(options);
        if (!game->Start(error)) return false;
        World& world = game->GetWorld();
        // The game scene's first load runs the boot bar, which loads the scene again when it is
        // full: everything below is placed after that, or it would be gone a few seconds in.
        Initializer::initialized = false;
        if (!world.LoadSceneNow("System")) {
            error = "no scene \"System\"";
            return false;
        }
        for (int i = 0; i < 1200 && !Initializer::initialized; ++i) game->Frame();
        if (!Initializer::initialized) {
            error = "the boot bar did not finish";
            return false;
        }
        InputManager* input = IdleInput(world);
        AddFarCopies(world, game->GetAssets(), copies);
        GameObject* player =
            world.Instantiate(*game->GetAssets().FindTemplate("Player"), kStart, math::Euler(0, kStartYaw, 0));
        player->name = "Player";
        if (hideFar) HideFarScenery(world, player->transform.Position());
        input->inputType = InputManager::kKeyboard;
        input->inputChanged = true;
        for (int i = 0; i < 120; ++i) game->Frame();
        input->axis2 = 1;
        input->axis3 = 0.15f;
        return true;
    }
    ~WalkingGame() {
        if (game) game->GetWorld().DestroyAll();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

// How long a benchmark runs: `seconds` of frames, or exactly KAL_BENCH_FRAMES frames when that is
// set (instruction counts under callgrind, where a second of frames takes a minute).
inline void RunFor(benchmark::internal::Benchmark* b, double seconds) {
    const char* frames = std::getenv("KAL_BENCH_FRAMES");
    if (frames && std::atoi(frames) > 0) b->Iterations(std::atoi(frames));
    else b->MinTime(seconds);
}
inline void OneSecond(benchmark::internal::Benchmark* b) { RunFor(b, 1); }
inline void TwoSeconds(benchmark::internal::Benchmark* b) { RunFor(b, 2); }
inline void ThreeSeconds(benchmark::internal::Benchmark* b) { RunFor(b, 3); }

// Measures each frame of a benchmark loop:
// - the slowest frame's wall time and main-thread CPU time, reported as the counters
//   "slowest_ms" and "slowest_cpu_ms" (a budget of "no frame over" is about the worst frame, not
//   the mean; on a busy machine the wall time of one frame also holds the time the threads waited
//   for a core, the CPU time does not);
// - under `valgrind --tool=callgrind --collect-atstart=no` (tools/budgets --instructions), the
//   instructions of the frames alone, written with the number of frames as one dump named after
//   the benchmark. Outside valgrind the callgrind requests do nothing.
//
//     bench::Frames frames(state, "BM_RenderedFrameDay");
//     for (auto _ : state) { frames.Begin(); ...; frames.End(); }
class Frames {
public:
    // `name` names the dump: the benchmark's name as the report shows it.
    Frames(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    void Begin() {
        CALLGRIND_TOGGLE_COLLECT;
        start_ = std::chrono::steady_clock::now();
        cpuStart_ = ThreadCpuMs();
    }
    void End() {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        const double cpu = ThreadCpuMs() - cpuStart_;
        CALLGRIND_TOGGLE_COLLECT;
        slowest_ = std::max(slowest_, ms);
        slowestCpu_ = std::max(slowestCpu_, cpu);
        ++frames_;
    }
    ~Frames() {
        state_.counters["slowest_ms"] = slowest_;
        state_.counters["slowest_cpu_ms"] = slowestCpu_;
        if (!RUNNING_ON_VALGRIND || frames_ == 0) return;
        const std::string dump = "bench=" + name_ + " frames=" + std::to_string(frames_);
        CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }

private:
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
    benchmark::State& state_;
    std::string name_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_ = 0;
    double slowest_ = 0, slowestCpu_ = 0;
    int64_t frames_ = 0;
};

}  // namespace kal::bench
