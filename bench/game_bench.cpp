// The whole game frame, headless: the game scene with the city loaded and the player walking
// through it in a wide circle (physics, triggers, every component's frame step, the delayed calls).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game.h"
#include "engine/core/World.h"
#include "game/input/InputManager.h"

namespace kal {
namespace {

void BM_HeadlessFrameWalkingInTheCity(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "kal_game_bench";
    std::filesystem::create_directories(dataDir);
    Options options;
    options.headless = true;
    options.dataDir = dataDir.string();
    Game game(options);
    std::string error;
    if (!game.Start(error) || !game.GetWorld().LoadSceneNow("System")) {
        state.SkipWithError(("the game did not start: " + error).c_str());
        return;
    }
    World& world = game.GetWorld();
    GameObject* im = world.Find("InputManager");
    if (!im) im = world.CreateObject("InputManager");
    auto* input = im->GetComponent<InputManager>();
    if (!input) input = im->AddComponent<InputManager>();
    input->SetEnabled(false);
    for (Transform* source : im->transform.Children()) source->gameObject->SetActive(false);
    GameObject* player =
        world.Instantiate(*game.GetAssets().FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 150, 0));
    player->name = "Player";
    input->inputType = InputManager::kKeyboard;
    input->inputChanged = true;
    for (int i = 0; i < 120; ++i) game.Frame();
    input->axis2 = 1;
    input->axis3 = 0.15f;
    for (auto _ : state) game.Frame();
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    game.GetWorld().DestroyAll();
}
BENCHMARK(BM_HeadlessFrameWalkingInTheCity)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
