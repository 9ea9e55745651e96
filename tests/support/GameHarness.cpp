/*
 * Starts a headless game on a temporary data directory unless the options name one, then drives it
 * frame by frame.
 */
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace kal::test {

GameHarness::GameHarness(Options extra) : temp_(std::make_unique<TempDir>()) {
    Options o = std::move(extra);
    o.headless = true;
    if (o.dataDir.empty()) o.dataDir = temp_->Str();
    dataDir_ = o.dataDir;
    game_ = std::make_unique<Game>(o);
    std::string error;
    if (!game_->Start(error)) ADD_FAILURE() << "the game did not start: " << error;
}

// The game is destroyed here, before temp_ deletes the directory it may still be using.
GameHarness::~GameHarness() { game_.reset(); }

void GameHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) game_->Frame();
}

void GameHarness::Advance(double seconds) {
    const double until = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < until) game_->Frame();
}

}  // namespace kal::test
