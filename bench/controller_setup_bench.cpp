// What the controller setup screen adds to a frame while it is shown, against the touch controls
// that are on screen in play otherwise (the input service from its template, the real layouts):
//   BM_InputFrame/touch, /setup:  the frame's work without drawing (sources, the screen's redraw
//                                 of its twenty rows, layout)
//   BM_InputDraw/touch, /setup:   drawing the input service's canvases into a 640 x 360 offscreen
//                                 GL window, finished
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/input/InputManager.h"
#include "game/input/Joystick.h"
#include "game/save/Database.h"

namespace kal {
namespace {

struct InputScene {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    InputManager* manager = nullptr;

    explicit InputScene(bool setupShown) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        InputModuleDesc desc;
        desc.devices = false;
        input = std::make_unique<InputModule>(desc);
        std::string error;
        input->Start(error);
        world.AddModule(input.get());
        ui = std::make_unique<UiModule>(world, UiModule::Options{.draw = false, .readDevices = true});
        ui->SetWindowSize(640, 360);
        world.AddModule(ui.get());
        Database::data = Database::DefaultState(Database::kDefaultJson);
        Database::firstLoad = true;
        GameObject* go = world.Instantiate("InputManager");
        go->name = "InputManager";
        world.Step(1.0f / 60);
        manager = go->GetComponent<InputManager>();
        if (setupShown) {
            manager->SetJoystick();
            world.Step(1.0f / 60);
            manager->joystick->GetComponent<Joystick>()->joystickSetup->SetActive(true);
        }
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);
    }
    ~InputScene() {
        world.DestroyAll();
        world.RemoveModule(ui.get());
        world.RemoveModule(input.get());
        InputInject::ResetAll();
    }
};

void BM_InputFrame(benchmark::State& state) {
    const bool setup = state.range(0) == 1;
    InputScene scene(setup);
    float v = 0;
    for (auto _ : state) {
        // With the setup screen, a stick moving: the live values change every frame.
        v = v > 0.9f ? 0 : v + 0.01f;
        if (setup) InputInject::PadAxis(5, v);
        scene.world.Step(1.0f / 60);
    }
}
BENCHMARK(BM_InputFrame)->ArgName("setup")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_InputDraw(benchmark::State& state) {
    RenderOptions o;
    o.windowWidth = 640;
    o.windowHeight = 360;
    o.hidden = true;
    o.vsync = false;
    o.windowed = true;
    RenderModule render(o);
    std::string error;
    if (!render.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    InputScene scene(state.range(0) == 1);
    scene.ui->Draw(640, 360);  // glyphs into the atlas once
    glFinish();
    for (auto _ : state) {
        scene.ui->Draw(640, 360);
        glFinish();
    }
    state.counters["quads"] = scene.ui->LastQuadCount();
}
BENCHMARK(BM_InputDraw)->ArgName("setup")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
