// Test harness: a world without a window, stepped at a fixed frame time.
//
//     Harness h;                       // a bare world with in-memory scene data
//     h.assets.AddTemplate(R"({...})");
//     h.Step(10);                      // ten frames of 1/60 s
//     h.Advance(2.5);                  // frames until 2.5 s of game time have passed
//
// For whole-game scenarios, GameHarness starts the real program headless on the real assets.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace kal::test {

class Harness {
public:
    Harness();
    explicit Harness(const std::string& assetDir);
    World world;
    Assets assets;

    void Step(int frames = 1, float frameTime = 1.0f / 60.0f);
    // Steps frames of `frameTime` until at least `seconds` of unscaled time have passed.
    void Advance(double seconds, float frameTime = 1.0f / 60.0f);
};

// A fresh, empty directory under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The real game, headless, on the real scene data, with its own data directory.
class GameHarness {
public:
    explicit GameHarness(Options extra = {});
    ~GameHarness();
    Game& game() { return *game_; }
    World& world() { return game_->GetWorld(); }
    void Step(int frames = 1);
    void Advance(double seconds);
    // Steps until `done` holds or `maxSeconds` pass; true if it held.
    template <class F>
    bool StepUntil(F done, double maxSeconds = 30) {
        const double until = Time::unscaledTime + maxSeconds;
        while (!done()) {
            if (Time::unscaledTime >= until) return false;
            Step();
        }
        return true;
    }
    const std::string& DataDir() const { return dataDir_; }

private:
    std::unique_ptr<TempDir> temp_;
    std::string dataDir_;
    std::unique_ptr<Game> game_;
};

}  // namespace kal::test
