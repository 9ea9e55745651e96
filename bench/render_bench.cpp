// A rendered frame of a city-sized scene at 640 x 360 on the offscreen GL driver.
//
// The scene holds about 50,000 lit triangles: 64 spheres moving as vehicles would (drawn one
// by one), 200 static boxes and a ground plane (merged into batches), and a few see-through
// panes (sorted every frame). Run with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "KeptFrames.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"

namespace kal {
namespace {

MaterialPtr Colour(const char* name, Color c, bool transparent = false) {
    MaterialDesc s;
    s.name = name;
    s.color = c;
    s.transparent = transparent;
    return SharedMaterialFor(s, {});
}

GameObject* Shape(World& w, const char* shape, Vec3 size, Vec3 position, MaterialPtr m, bool isStatic) {
    GameObject* go = w.CreateObject(shape);
    go->isStatic = isStatic;
    go->transform.SetPosition(position);
    auto* f = go->AddComponent<MeshFilter>();
    f->shape = shape;
    f->size = size;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    return go;
}

void BuildCity(World& w) {
    w.CreateObject("Lighting")->AddComponent<RenderSettings>()->fog = true;
    GameObject* sun = w.CreateObject("Sun");
    sun->transform.SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    GameObject* cam = w.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({0, 12, -40});
    cam->transform.SetEulerAngles({15, 0, 0});
    cam->AddComponent<Camera>();
    Shape(w, "plane", {10, 1, 10}, {0, 0, 0}, Colour("Ground", {0.4f, 0.45f, 0.4f}), true);
    const MaterialPtr walls[2] = {Colour("Wall", {0.8f, 0.75f, 0.6f}), Colour("Roof", {0.6f, 0.3f, 0.25f})};
    for (int i = 0; i < 200; ++i)
        Shape(w, "box", {3, 2.0f + i % 7, 3}, {-40.0f + (i % 20) * 4, 1, (i / 20) * 5.0f}, walls[i % 2], true);
    const MaterialPtr paint = Colour("Paint", {0.9f, 0.2f, 0.1f});
    for (int i = 0; i < 64; ++i)
        Shape(w, "sphere", {1.5f, 1.5f, 1.5f}, {-28.0f + (i % 16) * 3.7f, 1, -20.0f + (i / 16) * 3}, paint, false);
    const MaterialPtr glass = Colour("Glass", {0.6f, 0.8f, 1, 0.4f}, true);
    for (int i = 0; i < 8; ++i) Shape(w, "box", {2, 2, 0.1f}, {-14.0f + i * 4, 2, -25}, glass, false);
}

RenderOptions HiddenWindow() {
    RenderOptions o;
    o.windowWidth = 640;
    o.windowHeight = 360;
    o.hidden = true;
    o.vsync = false;
    bench::KeepFrames(o, std::getenv("KAL_BENCH_SCREENSHOT") != nullptr);
    return o;
}

// Opens the renderer at the game's 640 x 360 and adds it to the world; skips the benchmark if no
// GL context can be made.
bool Open(RenderModule& render, World& world, benchmark::State& state) {
    std::string error;
    if (!render.Open(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Screen::SetResolution(640, 360, false);
    world.AddModule(&render);
    return true;
}

void BM_RenderedFrame50kTriangles(benchmark::State& state) {
    log::SetQuiet(true);
    RegisterRenderComponents();
    World world;
    RenderModule render(HiddenWindow());
    if (!Open(render, world, state)) return;
    BuildCity(world);
    world.Step(1.0f / 60);
    std::vector<GameObject*> movers;
    for (GameObject* go : world.RootObjects())
        if (go->name == "sphere") movers.push_back(go);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        for (size_t i = 0; i < movers.size(); ++i) movers[i]->transform.Translate({0, 0, 0.01f * std::sin(t + i)});
        world.Step(1.0f / 60);
        glFinish();
    }
    state.counters["triangles"] = render.Stats().triangles;
    state.counters["drawCalls"] = render.Stats().drawCalls;
    std::string error;
    if (const char* shot = std::getenv("KAL_BENCH_SCREENSHOT")) render.WriteScreenshot(shot, error);
    world.DestroyAll();
    world.RemoveModule(&render);
}
BENCHMARK(BM_RenderedFrame50kTriangles)->Unit(benchmark::kMillisecond);

// The same frame with only a camera: the fixed cost of clearing, scaling and presenting.
void BM_RenderedFrameEmpty(benchmark::State& state) {
    log::SetQuiet(true);
    RegisterRenderComponents();
    World world;
    RenderModule render(HiddenWindow());
    if (!Open(render, world, state)) return;
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    for (auto _ : state) {
        world.Step(1.0f / 60);
        glFinish();
    }
    world.DestroyAll();
    world.RemoveModule(&render);
}
BENCHMARK(BM_RenderedFrameEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
