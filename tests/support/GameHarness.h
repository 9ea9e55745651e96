// The real game, headless, on the real scene data, in a fresh data directory.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/Game.h"
#include "support/Harness.h"

namespace kal::test {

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
    // Steps until `done` holds or `maxRealSeconds` of wall-clock time pass, sleeping a little
    // between frames: for work done off the frame thread (downloads, decoding, cache writes), which
    // a busy machine slows down far more than the headless clock. True if it held.
    template <class F>
    bool StepUntilReal(F done, double maxRealSeconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
