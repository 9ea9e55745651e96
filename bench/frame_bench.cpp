// The game's frames, each with and without four copies of the city placed 3,000 units away (never
// in view; the argument "copies" says how many):
//   BM_RenderedFrameDay/Night:       the city at 640 x 360 on software GL from the player's eyes at
//                                    the start point, looking all around (bench::ViewYaw); offscreen
//                                    (SDL_VIDEODRIVER=offscreen), no vertical sync.
//   BM_RenderedFrameAfterLodChange:  a rendered frame in which one block's scenery crosses its
//                                    level-of-detail distance (shown or hidden every frame); the
//                                    budget is about its slowest frame.
//   BM_HeadlessFrame:                the headless game frame, the player walking in the city after
//                                    one level-of-detail pass.
//   BM_TouchLayoutUiDraw:            the UI pass of the touch layout (every control shown) at
//                                    1280 x 720; its CPU time is the budget's figure.
// Every benchmark reports its slowest frame (slowest_ms); tools/budgets runs them all.
#include <epoxy/gl.h>

#include "CityBench.h"
#include "engine/input/InputModule.h"
#include "engine/ui/UiModule.h"
#include "game/save/Database.h"

namespace kal {
namespace {

using bench::CityScene;

std::string NameWithCopies(const char* name, const benchmark::State& state) {
    return std::string(name) + "/copies:" + std::to_string(state.range(0));
}

void RenderedFrame(benchmark::State& state, const char* name, int hour) {
    CityScene city;
    std::string error;
    if (!city.Open(hour, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    bench::Frames frames(state, NameWithCopies(name, state));
    int64_t frame = 0;
    for (auto _ : state) {
        frames.Begin();
        city.player->transform.SetRotation(math::Euler(0, bench::ViewYaw(frame++), 0));
        city.Frame();
        frames.End();
    }
    state.counters["triangles"] = city.render->Stats().triangles;
    state.counters["drawCalls"] = city.render->Stats().drawCalls;
    state.counters["transparent"] = city.render->Stats().transparentObjects;
    state.counters["batched"] = city.render->Stats().batchedObjects;
}

void BM_RenderedFrameDay(benchmark::State& state) { RenderedFrame(state, "BM_RenderedFrameDay", 12); }
void BM_RenderedFrameNight(benchmark::State& state) { RenderedFrame(state, "BM_RenderedFrameNight", 21); }

void BM_RenderedFrameAfterLodChange(benchmark::State& state) {
    CityScene city;
    std::string error;
    if (!city.Open(12, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    if (city.lodGroups.empty()) {
        state.SkipWithError("the city has no level-of-detail groups");
        return;
    }
    GameObject* group = city.lodGroups.front();
    // Once shown and hidden before timing: the software driver compiles its shaders for new state
    // on first use, once per run of the program, which is not what this frame is about.
    for (int i = 0; i < 4; ++i) {
        group->SetActive(!group->ActiveSelf());
        city.Frame();
    }
    bench::Frames frames(state, NameWithCopies("BM_RenderedFrameAfterLodChange", state));
    for (auto _ : state) {
        frames.Begin();
        group->SetActive(!group->ActiveSelf());
        city.Frame();
        frames.End();
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    bench::WalkingGame walk;
    std::string error;
    if (!walk.Start(static_cast<int>(state.range(0)), true, error)) {
        state.SkipWithError(("the game did not start: " + error).c_str());
        return;
    }
    bench::Frames frames(state, NameWithCopies("BM_HeadlessFrame", state));
    for (auto _ : state) {
        frames.Begin();
        walk.game->Frame();
        frames.End();
    }
    state.counters["objects"] = static_cast<double>(walk.game->GetWorld().ObjectCount());
}

void BM_TouchLayoutUiDraw(benchmark::State& state) {
    World world;
    Assets assets{Assets::DefaultDir()};
    log::SetQuiet(true);
    RegisterAllComponents();
    assets.LoadAll();
    world.SetAssets(&assets);
    PhysicsWorld physics{world};
    InputModuleDesc desc;
    desc.devices = false;
    InputModule input(desc);
    std::string error;
    if (!input.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.AddModule(&input);
    UiModule ui(world, UiModule::Options{.draw = false, .readDevices = true});
    world.AddModule(&ui);
    RenderModule render(
        RenderOptions{.windowed = true, .windowWidth = 1280, .windowHeight = 720, .hidden = true, .vsync = false});
    if (!render.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.AddModule(&render);
    Screen::SetResolution(1280, 720, false);
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    Database::data = Database::DefaultState(Database::kDefaultJson);
    Database::firstLoad = true;  // nothing is loaded or saved here
    world.Instantiate("InputManager")->name = "InputManager";
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    if (GameObject* touch = world.Find("Touch")) touch->SendMessage("ShowAll");
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    ui.Draw(1280, 720);  // glyphs into the atlas once
    glFinish();
    {
        bench::Frames frames(state, "BM_TouchLayoutUiDraw");
        for (auto _ : state) {
            frames.Begin();
            ui.Draw(1280, 720);
            glFinish();
            frames.End();
        }
    }
    state.counters["quads"] = ui.LastQuadCount();
    world.DestroyAll();
    world.RemoveModule(&render);
    world.RemoveModule(&ui);
    world.RemoveModule(&input);
}

void Copies(benchmark::internal::Benchmark* b) { b->ArgName("copies")->Arg(0)->Arg(4); }

BENCHMARK(BM_RenderedFrameDay)->Apply(Copies)->Apply(bench::ThreeSeconds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderedFrameNight)->Apply(Copies)->Apply(bench::ThreeSeconds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderedFrameAfterLodChange)->Apply(Copies)->Apply(bench::TwoSeconds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessFrame)->Apply(Copies)->Apply(bench::TwoSeconds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchLayoutUiDraw)->Apply(bench::OneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
