// The rendered frame at 640 x 360 with software GL: the city seen from the player's eyes at the
// start point, by day and by night (lit windows, lamp halos), the player turning slowly so the
// view changes. Offscreen (SDL_VIDEODRIVER=offscreen), no vertical sync.
#include <benchmark/benchmark.h>

#include <memory>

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

// The city by day or night at the start point, rendered into a hidden 640 x 360 window.
struct CityScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderModule> render;
    GameObject* player = nullptr;

    bool Open(int hour, std::string& error) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        physics = std::make_unique<PhysicsWorld>(world);
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        if (!render->Open(error)) return false;
        world.AddModule(render.get());
        Screen::SetResolution(640, 360, false);
        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        player = world.Instantiate(*assets.FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 150, 0));
        HideFarScenery(world, player->transform.Position());
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
        return true;
    }
    ~CityScene() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Clock::SetSource({});
    }
};

void RenderedFrame(benchmark::State& state, int hour) {
    CityScene city;
    std::string error;
    if (!city.Open(hour, error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    float yaw = 150;
    for (auto _ : state) {
        yaw += 0.5f;
        city.player->transform.SetRotation(math::Euler(0, yaw, 0));
        city.world.Step(1.0f / 60.0f);
        // Reading the frame back waits for the software rasteriser to finish it.
        benchmark::DoNotOptimize(city.render->ReadPixels());
    }
    state.counters["triangles"] = city.render->Stats().triangles;
    state.counters["drawCalls"] = city.render->Stats().drawCalls;
}

// A frame in which one block's scenery crosses its level-of-detail distance: showing or hiding
// static scenery makes the renderer merge its static batches again.
void BM_RenderedFrameAfterLodChange(benchmark::State& state) {
    CityScene city;
    std::string error;
    if (!city.Open(12, error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    std::vector<GameObject*> groups;
    for (GameObject* o : city.world.FindGameObjectsWithTag("LOD")) groups.push_back(o);
    if (groups.empty()) {
        state.SkipWithError("the city has no level-of-detail groups");
        return;
    }
    for (auto _ : state) {
        groups.front()->SetActive(!groups.front()->ActiveSelf());
        city.world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(city.render->ReadPixels());
    }
}
BENCHMARK(BM_RenderedFrameAfterLodChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderedFrameDay(benchmark::State& state) { RenderedFrame(state, 12); }
void BM_RenderedFrameNight(benchmark::State& state) { RenderedFrame(state, 21); }
BENCHMARK(BM_RenderedFrameDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameNight)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
