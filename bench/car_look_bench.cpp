// The rendered frame at 640 x 360 with software GL with the cars in the picture: the four car
// models parked along Avenida Brasil seen from the pavement, by day and by night, against the same
// view with no car (what the cars add), and the driver's view from inside the sedan (glass and
// interior in front of the city). The camera turns slowly so the view changes. Offscreen
// (SDL_VIDEODRIVER=offscreen), no vertical sync. Budget: a rendered frame under 8 ms.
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
#include "game/input/InputManager.h"
#include "game/vehicles/Car.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

const char* const kCars[] = {"CR1", "CR2", "CR3", "car1Delivery"};

struct CarScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderModule> render;
    GameObject* cam = nullptr;
    std::vector<Car*> cars;

    bool Open(int hour, bool withCars, std::string& error) {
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
        cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.CreateObject("InputManager")->AddComponent<InputManager>()->SetEnabled(false);
        world.Instantiate("City");
        if (withCars)
            for (int i = 0; i < 4; ++i) {
                GameObject* c =
                    world.Instantiate(*assets.FindTemplate(kCars[i]),
                                      Vec3(2.5f, 0.698f, 20 + 7.0f * static_cast<float>(i)), math::Identity());
                c->name = kCars[i];
                cars.push_back(c->GetComponent<Car>());
            }
        cam->transform.SetPosition(Vec3(-4.5f, 2.4f, 11));
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
        return true;
    }
    ~CarScene() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Clock::SetSource({});
    }
};

void ParkedRow(benchmark::State& state, int hour, bool withCars) {
    CarScene scene;
    std::string error;
    if (!scene.Open(hour, withCars, error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    float yaw = 10;
    for (auto _ : state) {
        yaw = yaw > 30 ? 10 : yaw + 0.2f;
        scene.cam->transform.SetRotation(math::Euler(8, yaw, 0));
        scene.world.Step(1.0f / 60.0f);
        // Reading the frame back waits for the software rasteriser to finish it.
        benchmark::DoNotOptimize(scene.render->ReadPixels());
    }
    state.counters["triangles"] = scene.render->Stats().triangles;
    state.counters["drawCalls"] = scene.render->Stats().drawCalls;
}

void BM_RenderedFrameCarsParkedDay(benchmark::State& state) { ParkedRow(state, 12, true); }
void BM_RenderedFrameNoCarsDay(benchmark::State& state) { ParkedRow(state, 12, false); }
void BM_RenderedFrameCarsParkedNight(benchmark::State& state) { ParkedRow(state, 21, true); }
void BM_RenderedFrameNoCarsNight(benchmark::State& state) { ParkedRow(state, 21, false); }
BENCHMARK(BM_RenderedFrameCarsParkedDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameNoCarsDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameCarsParkedNight)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedFrameNoCarsNight)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From the driver's seat of the sedan, the other cars ahead; the driver looks about.
void BM_RenderedFrameDriversView(benchmark::State& state) {
    CarScene scene;
    std::string error;
    if (!scene.Open(12, true, error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    Car* car = scene.cars[1];
    car->transform->SetPosition(Vec3(2.5f, 0.698f, 8));
    car->SetState1();
    for (int i = 0; i < 30; ++i) scene.world.Step(1.0f / 60.0f);
    auto* input = GameObject::Find("InputManager")->GetComponent<InputManager>();
    input->inputType = InputManager::kKeyboard;
    float look = 0, step = 0.01f;
    for (auto _ : state) {
        if (look > 0.5f || look < -0.5f) step = -step;
        look += step;
        input->axis3 = look;
        scene.world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.render->ReadPixels());
    }
    state.counters["triangles"] = scene.render->Stats().triangles;
    state.counters["drawCalls"] = scene.render->Stats().drawCalls;
}
BENCHMARK(BM_RenderedFrameDriversView)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
