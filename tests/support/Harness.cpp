/*
 * Steps a world without a window, checks that bad templates are refused, and manages throwaway
 * directories.
 */
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "engine/core/Log.h"

namespace kal::test {

Harness::Harness() : assets("<memory>") { world.SetAssets(&assets); }

Harness::Harness(const std::string& assetDir) : assets(assetDir) {
    world.SetAssets(&assets);
    assets.LoadAll();
}

void Harness::Step(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) world.Step(frameTime);
}

void Harness::Advance(double seconds, float frameTime) {
    // The 1e-9 absorbs rounding in the summed clock: 60 steps of 1/60 s may land just under 1 s
    // and would cost a 61st.
    const double until = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < until) world.Step(frameTime);
}

void ExpectTemplatesRejected(Assets& assets, std::initializer_list<const char*> texts, const std::string& mention) {
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            assets.AddTemplate(text);
            ADD_FAILURE() << "accepted";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        }
    }
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The random number separates test processes running at once; the counter separates
    // directories within one process.
    path_ =
        std::filesystem::temp_directory_path() / ("kal-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kal::test
