// The rendered frame at 640 x 360 with software GL while riding a delivery tour: the city from
// the first-person view of "MT001Delivery" at its depot, turning slowly, with the touch layout,
// by day and by night; once with the delivery card and the address marker, once with the same
// ride and the delivery panel hidden, so the two tell what the tour adds to the picture; and by
// day with a keyboard rider's speedometer (the heads-up display) over the card.
// Offscreen (SDL_VIDEODRIVER=offscreen), no vertical sync. Budget: the rendered frame under 8 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiModule.h"
#include "game/delivery/Delivery.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/Motorbike.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

struct TourScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    std::unique_ptr<RenderModule> render;
    Motorbike* bike = nullptr;
    GameObject* panel = nullptr;

    bool Open(int hour, std::string& error) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        physics = std::make_unique<PhysicsWorld>(world);
        InputModuleDesc desc;
        desc.devices = false;
        input = std::make_unique<InputModule>(desc);
        if (!input->Start(error)) return false;
        world.AddModule(input.get());
        ui = std::make_unique<UiModule>(world, UiModule::Options{.draw = true, .readDevices = true});
        world.AddModule(ui.get());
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
        Database::data = Database::DefaultState(Database::kDefaultJson);
        Database::data.button1Info = Database::data.button9Info = true;
        Database::firstLoad = true;
        world.Instantiate("InputManager")->name = "InputManager";
        GameObject* go =
            world.Instantiate(*assets.FindTemplate("MT001Delivery"), {0, 0.698f, -1}, math::Euler(0, 0, 0));
        go->name = "MT001Delivery";
        bike = go->GetComponent<Motorbike>();
        for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
        bike->SetState1();
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
        if (Transform* t = world.Find("SystemManager")->transform.Find("DeliveryPanel")) panel = t->gameObject;
        if (!panel) error = "no delivery panel";
        return panel != nullptr;
    }
    ~TourScene() {
        world.DestroyAll();
        for (EngineModule* m : std::initializer_list<EngineModule*>{render.get(), ui.get(), input.get()})
            if (m) world.RemoveModule(m);
        Clock::SetSource({});
    }
};

void RenderedTourFrame(benchmark::State& state, int hour, bool card, bool hud = false) {
    TourScene scene;
    std::string error;
    if (!scene.Open(hour, error)) {
        state.SkipWithError(("no renderer or no tour: " + error).c_str());
        return;
    }
    // Hiding the panel also takes the marker away (the card owns it).
    scene.panel->SetActive(card);
    if (hud) {
        GameObject* manager = scene.world.Find("SystemManager");
        if (const Template* t = scene.assets.FindTemplate("GameHud"))
            scene.world.Instantiate(*t, &manager->transform)->name = "GameHud";
        if (GameObject* im = scene.world.Find("InputManager"))
            if (auto* input = im->GetComponent<InputManager>()) input->inputType = InputManager::kKeyboard;
        for (int i = 0; i < 3; ++i) scene.world.Step(1.0f / 60.0f);
    }
    float yaw = 0;
    for (auto _ : state) {
        yaw += 0.5f;
        scene.bike->transform->SetRotation(math::Euler(0, yaw, 0));
        if (auto* tour = scene.bike->GetComponent<Delivery>()) tour->deliveryTime = 300;
        scene.world.Step(1.0f / 60.0f);
        // Reading the frame back waits for the software rasteriser to finish it.
        benchmark::DoNotOptimize(scene.render->ReadPixels());
    }
    state.counters["triangles"] = scene.render->Stats().triangles;
    state.counters["drawCalls"] = scene.render->Stats().drawCalls;
    state.counters["uiQuads"] = scene.ui->LastQuadCount();
}

void BM_RenderedTourFrameDay(benchmark::State& state) { RenderedTourFrame(state, 12, true); }
void BM_RenderedTourFrameDayWithoutCard(benchmark::State& state) { RenderedTourFrame(state, 12, false); }
void BM_RenderedTourFrameDayWithSpeedometer(benchmark::State& state) { RenderedTourFrame(state, 12, true, true); }
void BM_RenderedTourFrameNight(benchmark::State& state) { RenderedTourFrame(state, 21, true); }
void BM_RenderedTourFrameNightWithoutCard(benchmark::State& state) { RenderedTourFrame(state, 21, false); }
BENCHMARK(BM_RenderedTourFrameDay)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedTourFrameDayWithoutCard)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedTourFrameDayWithSpeedometer)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedTourFrameNight)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedTourFrameNightWithoutCard)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
