// The rendered frame at 640 x 360 with software GL: the city seen from the player's eyes at the
// start point, by day and by night (lit windows, lamp halos), the player turning slowly so the
// view changes. Offscreen (SDL_VIDEODRIVER=offscreen), no vertical sync.
#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

// The game-scene manager's level-of-detail pass, as it runs in play once a second: scenery
// tagged "LOD" shows within the distance its name ends in.
void HideFarScenery(World& world, const Vec3& player) {
    for (GameObject* o : world.FindGameObjectsWithTag("LOD")) {
        const auto cut = o->name.find('_');
        const float threshold = cut == std::string::npos ? 100.0f : std::stof(o->name.substr(cut + 1));
        o->SetActive(glm::length(o->transform.Position() - player) < threshold);
    }
}

void RenderedFrame(benchmark::State& state, int hour) {
    RegisterAllComponents();
    World world;
    Assets assets(Assets::DefaultDir());
    assets.LoadAll();
    world.SetAssets(&assets);
    PhysicsWorld physics(world);
    RenderModule render(RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
    std::string error;
    if (!render.Open(error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    world.AddModule(&render);
    Screen::SetResolution(640, 360, false);
    Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
    world.Instantiate("City");
    GameObject* player = world.Instantiate(*assets.FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 150, 0));
    HideFarScenery(world, player->transform.Position());
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
    float yaw = 150;
    for (auto _ : state) {
        yaw += 0.5f;
        player->transform.SetRotation(math::Euler(0, yaw, 0));
        world.Step(1.0f / 60.0f);
        // Reading the frame back waits for the software rasteriser to finish it.
        benchmark::DoNotOptimize(render.ReadPixels());
    }
    state.counters["triangles"] = render.Stats().triangles;
    state.counters["drawCalls"] = render.Stats().drawCalls;
    world.DestroyAll();
    world.RemoveModule(&render);
    Clock::SetSource({});
}

void BM_RenderedFrameDay(benchmark::State& state) { RenderedFrame(state, 12); }
void BM_RenderedFrameNight(benchmark::State& state) { RenderedFrame(state, 21); }
BENCHMARK(BM_RenderedFrameDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameNight)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
