// The engine core's frame loop and dispatch costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace kal {
namespace {

struct Spinner : Component {
    KAL_COMPONENT(Spinner)
    float angle = 0;
    int pings = 0;
    // At a deltaTime of 1/60 this adds 1.5 to the angle, so a frame's time is mostly the cost of
    // reaching the component, not of its work.
    void Update() override { angle += 90 * Time::deltaTime; }
    void Ping() { ++pings; }
    // SendMessage and Invoke look the method up by this string, so it must match the "Ping" they
    // pass.
    static void Describe(TypeBuilder<Spinner>& t) { t.Method("Ping", &Spinner::Ping); }
};

void FrameOf10000UpdatingObjects(benchmark::State& state) {
    RegisterComponent<Spinner>();
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("O" + std::to_string(i))->AddComponent<Spinner>();
    for (auto _ : state) world.Step(1.0f / 60.0f);
    // Must match the number of objects made above, so that the reported rate is per object updated
    // and not per frame.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(FrameOf10000UpdatingObjects)->Unit(benchmark::kMicrosecond);

void SendMessageDispatch(benchmark::State& state) {
    RegisterComponent<Spinner>();
    World world;
    GameObject* go = world.CreateObject("Target");
    go->AddComponent<Spinner>();
    for (auto _ : state) go->SendMessage("Ping");
}
BENCHMARK(SendMessageDispatch);

void InvokeScheduleAndRun(benchmark::State& state) {
    RegisterComponent<Spinner>();
    World world;
    auto* s = world.CreateObject("Target")->AddComponent<Spinner>();
    // The new component's first frame runs here, outside the timing.
    world.Step(0.01f);
    for (auto _ : state) {
        // The step that follows belongs to the same iteration, so the calls are not left to pile
        // up from one iteration to the next.
        for (int i = 0; i < 100; ++i) s->Invoke("Ping", 0);
        world.Step(0.001f);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(InvokeScheduleAndRun)->Unit(benchmark::kMicrosecond);

// Tearing down `state.range(0)` siblings under one parent: with the parent (a scene unload),
// or each child on its own while the parent stays.
void DestroySiblings(benchmark::State& state, bool withParent) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        GameObject* parent = world->CreateObject("Parent");
        std::vector<GameObject*> children;
        children.reserve(n);
        for (int i = 0; i < n; ++i) children.push_back(world->CreateObject("C", &parent->transform));
        state.ResumeTiming();
        if (withParent) world->Destroy(parent);
        else
            for (GameObject* c : children) world->Destroy(c);
        // Timed along with Destroy, so that teardown work left to the frame is counted too.
        world->Step(0.0f);
        state.PauseTiming();
        world.reset();
        // The timer has to be running again when the iteration ends, as the next one starts by
        // pausing it.
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
void DestroySiblingsWithTheirParent(benchmark::State& state) { DestroySiblings(state, true); }
void DestroySiblingsOneByOne(benchmark::State& state) { DestroySiblings(state, false); }
// The range gives n = 10000, 16384, 65536 and 160000: the two ends and the powers of 4 between
// them, to which Complexity fits a growth curve.
BENCHMARK(DestroySiblingsWithTheirParent)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(DestroySiblingsOneByOne)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
