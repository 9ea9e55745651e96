// Shared helpers of the screenshot scenarios: where pictures go, and colour checks on pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "support/Harness.h"

namespace kal::test {

// The folder for a test's pictures: $KAL_SHOT_DIR when set (to keep them), else `temp`.
inline std::filesystem::path ShotDir(TempDir& temp) {
    const char* dir = std::getenv("KAL_SHOT_DIR");
    std::filesystem::path p = dir && *dir ? std::filesystem::path(dir) : temp.Path();
    std::filesystem::create_directories(p);
    return p;
}

// Whether an RGB pixel is within `tolerance` (0 to 255) of a colour, channel by channel.
inline bool Near(const uint8_t* px, const Color& c, int tolerance) {
    const float want[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - static_cast<int>(std::lround(want[i] * 255))) > tolerance) return false;
    return true;
}

// A hidden 640 x 360 window for the current world at the game's resolution. It is not one of the
// world's modules: it draws a frame only when the test calls Render() (after the world's step), so
// a test pays for the frames it looks at and not for every frame it steps through. Null (with a
// test failure) when no GL context can be made.
inline std::unique_ptr<RenderModule> OpenTestRenderer() {
    auto render = std::make_unique<RenderModule>(
        RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
    std::string error;
    if (!render->Open(error)) {
        ADD_FAILURE() << "no renderer: " << error;
        return nullptr;
    }
    Screen::SetResolution(640, 360, false);
    return render;
}

}  // namespace kal::test
