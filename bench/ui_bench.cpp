// The UI pass of 200 widgets: half images, half short texts, a quarter of them rows of a list.
//   BM_UiLayoutAndHitTest: the per-frame work without GL (layout of lists, sliders, bars, a
//                          pointer press and release routed through the tree).
//   BM_UiDraw:             drawing every canvas into a 1280 x 720 offscreen GL window, finished.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiModule.h"

namespace kal {
namespace {

RectTransform* Rect(World& w, GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* go = w.CreateObject(name, &parent->transform);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// 150 widgets on a grid and a list of 25 rows of two widgets each: 200 in all.
void BuildScene(World& w) {
    RegisterUiComponents();
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 75; ++i) {
        const Vec2 pos{float(i % 15) * 42, float(i / 15) * 40};
        RectTransform* cell = Rect(w, canvas, "Cell", pos, {40, 36});
        cell->gameObject->AddComponent<Image>()->color = {0.836f, 0.746f, 0.55f, 1};
        cell->gameObject->AddComponent<Button>();
        RectTransform* label = Rect(w, cell->gameObject, "Text", {2, 2}, {36, 32});
        auto* t = label->gameObject->AddComponent<Text>();
        t->text = i % 2 ? "Jogar" : "Saída";
        t->fontSize = 10;
        t->alignment = TextAnchor::MiddleCenter;
    }
    RectTransform* scroll = Rect(w, canvas, "Scroll", {20, 210}, {300, 140});
    scroll->gameObject->AddComponent<Image>();
    RectTransform* content = Rect(w, scroll->gameObject, "Content", {0, 0}, {0, 0});
    auto* view = scroll->gameObject->AddComponent<ScrollView>();
    view->content = content;
    for (int i = 0; i < 25; ++i) {
        RectTransform* row = Rect(w, content->gameObject, "Row", {0, 0}, {300, 24});
        row->gameObject->AddComponent<Image>();
        RectTransform* label = Rect(w, row->gameObject, "Text", {4, 0}, {290, 24});
        label->gameObject->AddComponent<Text>()->text = "Tarefa não concluída!";
    }
}

void BM_UiLayoutAndHitTest(benchmark::State& state) {
    World world;
    UiModule ui(world, UiModule::Options{.draw = false, .readDevices = false});
    ui.SetWindowSize(1280, 720);
    BuildScene(world);
    for (auto _ : state) {
        ui.BeginFrame();
        ui.Events().PointerDown(0, {100, 60});
        ui.Events().PointerUp(0, {100, 60});
    }
}
BENCHMARK(BM_UiLayoutAndHitTest)->Unit(benchmark::kMicrosecond);

void BM_UiDraw(benchmark::State& state) {
    RegisterRenderComponents();
    World world;
    RenderOptions o;
    o.windowWidth = 1280;
    o.windowHeight = 720;
    o.hidden = true;
    o.vsync = false;
    o.windowed = true;
    RenderModule render(o);
    std::string error;
    if (!render.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiModule ui(world, UiModule::Options{.draw = false, .readDevices = false});
    ui.SetWindowSize(1280, 720);
    BuildScene(world);
    ui.Draw(1280, 720);  // glyphs into the atlas once
    glFinish();
    for (auto _ : state) {
        ui.Draw(1280, 720);
        glFinish();
    }
    state.counters["quads"] = ui.LastQuadCount();
    world.DestroyAll();
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
