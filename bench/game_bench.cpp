// The whole game frame, headless: the game scene with the city loaded and the player walking
// through it in a wide circle (physics, triggers, every component's frame step, the delayed calls).
// Budget: under 50 µs. frame_bench's BM_HeadlessFrame is the same walk with the level-of-detail
// pass and far copies of the city.
#include "CityBench.h"

namespace kal {
namespace {

void BM_HeadlessFrameWalkingInTheCity(benchmark::State& state) {
    bench::WalkingGame walk;
    std::string error;
    if (!walk.Start(0, false, error)) {
        state.SkipWithError(("the game did not start: " + error).c_str());
        return;
    }
    bench::Frames frames(state, "BM_HeadlessFrameWalkingInTheCity");
    for (auto _ : state) {
        frames.Begin();
        walk.game->Frame();
        frames.End();
    }
    state.counters["objects"] = static_cast<double>(walk.game->GetWorld().ObjectCount());
}
BENCHMARK(BM_HeadlessFrameWalkingInTheCity)->Apply(bench::TwoSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
