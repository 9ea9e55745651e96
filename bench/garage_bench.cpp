// The rendered frame at 640 x 360 with software GL where the garage and the shop are in the
// picture: the start point with the garage in front of the player (compare with the frame
// benchmark's city alone), the garage's room with a vehicle on the spot, and the shop's forecourt
// with its stands and price tags. Offscreen (SDL_VIDEODRIVER=offscreen), no vertical sync.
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
#include "game/save/Database.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

struct GarageScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderModule> render;
    GameObject* player = nullptr;

    bool Open(const Vec3& at, float yaw, std::string& error) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        physics = std::make_unique<PhysicsWorld>(world);
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        if (!render->Open(error)) return false;
        world.AddModule(render.get());
        Screen::SetResolution(640, 360, false);
        Clock::SetSource([] { return LocalTime{2026, 7, 10, 12, 0, 0}; });
        Database::data = Database::DefaultState(Database::kDefaultJson);
        Database::data.userMotorbikes = {{"MT1", 0, 1000}};
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        // As the world loader places them.
        world.Instantiate(*assets.FindTemplate("Garage1"), {49, 0, 13}, math::Euler(0, 180, 0))->name = "Garage1";
        const Vec3 stands[] = {{69.95f, 0.1f, -45}, {72.45f, 0.1f, -45}, {74.95f, 0.1f, -45}, {67.45f, 0.1f, -45}};
        for (int i = 0; i < 4; ++i) {
            const std::string name = "ShopVehicle" + std::to_string(i + 1);
            world.Instantiate(*assets.FindTemplate(name), stands[i], math::Identity())->name = name;
        }
        player = world.Instantiate(*assets.FindTemplate("Player"), at, math::Euler(0, yaw, 0));
        player->name = "Player";
        for (GameObject* o : world.FindGameObjectsWithTag("LOD")) {
            const auto cut = o->name.find('_');
            const float threshold = cut == std::string::npos ? 100.0f : std::stof(o->name.substr(cut + 1));
            o->SetActive(glm::length(o->transform.Position() - at) < threshold);
        }
        // The stand awake with its vehicle, as when the gate has opened for the player.
        if (Transform* stand = world.Find("Garage1")->transform.Find("Vehicle")) stand->gameObject->SetActive(true);
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
        return true;
    }
    ~GarageScene() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Clock::SetSource({});
    }
};

void RenderedFrame(benchmark::State& state, const Vec3& at, float yaw, float sweep) {
    GarageScene scene;
    std::string error;
    if (!scene.Open(at, yaw, error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    float turn = 0;
    for (auto _ : state) {
        turn = turn + 0.5f > sweep ? -sweep : turn + 0.5f;
        scene.player->transform.SetRotation(math::Euler(0, yaw + turn, 0));
        scene.world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.render->ReadPixels());
    }
    state.counters["triangles"] = scene.render->Stats().triangles;
    state.counters["drawCalls"] = scene.render->Stats().drawCalls;
}

void BM_RenderedFrameStartWithTheGarage(benchmark::State& state) { RenderedFrame(state, {50, 1, 20}, 150, 180); }
void BM_RenderedFrameInTheGarage(benchmark::State& state) { RenderedFrame(state, {49.5f, 1, 17}, 180, 40); }
void BM_RenderedFrameShopForecourt(benchmark::State& state) { RenderedFrame(state, {71, 1, -38}, 180, 40); }
BENCHMARK(BM_RenderedFrameStartWithTheGarage)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameInTheGarage)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameShopForecourt)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
