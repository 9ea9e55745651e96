// The engine core's frame loop and dispatch costs.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace kal {
namespace {

struct Spinner : Component {
    KAL_COMPONENT(Spinner)
    float angle = 0;
    int pings = 0;
    void Update() override { angle += 90 * Time::deltaTime; }
    void Ping() { ++pings; }
    static void Describe(TypeBuilder<Spinner>& t) { t.Method("Ping", &Spinner::Ping); }
};

void FrameOf10000UpdatingObjects(benchmark::State& state) {
    RegisterComponent<Spinner>();
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("O" + std::to_string(i))->AddComponent<Spinner>();
    for (auto _ : state) world.Step(1.0f / 60.0f);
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
    world.Step(0.01f);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) s->Invoke("Ping", 0);
        world.Step(0.001f);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(InvokeScheduleAndRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
