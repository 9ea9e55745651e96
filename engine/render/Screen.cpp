/*
 * Holds the last requested resolution for the whole program and works out sizes from it on each
 * call, so a resized window takes effect at once. A request is stored first and then passed to the
 * current module, if there is one.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderModule.h"

namespace kal {
namespace {

struct ScreenState {
    int requestedW = 0;  // 0: no resolution requested yet
    int requestedH = 0;
    bool fullscreen = false;
};

ScreenState& State() {
    static ScreenState s;
    return s;
}

bool HasWindow() {
    RenderModule* m = RenderModule::Current();
    return m && !m->Headless() && m->HasGl();
}

}  // namespace

int Screen::Width() {
    if (HasWindow()) return RenderModule::Current()->WindowWidth();
    return State().requestedW > 0 ? State().requestedW : 640;
}

int Screen::Height() {
    if (HasWindow()) return RenderModule::Current()->WindowHeight();
    return State().requestedH > 0 ? State().requestedH : 360;
}

void Screen::SetResolution(int width, int height, bool fullscreen) {
    // Ignoring such sizes leaves the earlier request in force and keeps RenderWidth from dividing
    // by a zero height.
    if (width <= 0 || height <= 0) return;
    State().requestedW = width;
    State().requestedH = height;
    State().fullscreen = fullscreen;
    if (RenderModule* m = RenderModule::Current()) m->RequestResolution(width, height, fullscreen);
}

bool Screen::FullScreen() { return State().fullscreen; }

int Screen::RenderWidth() {
    const ScreenState& s = State();
    if (s.requestedW <= 0) return Width();
    const double windowAspect = static_cast<double>(Width()) / std::max(1, Height());
    const double requestedAspect = static_cast<double>(s.requestedW) / s.requestedH;
    // The tolerance absorbs rounding in window sizes: 1920 x 1080 requested in a 1366 x 768 window
    // stays 1920 wide, not 1921. With 640 x 480 in a 1920 x 1080 window the width becomes 853.
    if (std::abs(windowAspect - requestedAspect) < 1e-3) return s.requestedW;
    return std::max(1, static_cast<int>(std::lround(s.requestedH * windowAspect)));
}

int Screen::RenderHeight() {
    const ScreenState& s = State();
    return s.requestedH > 0 ? s.requestedH : Height();
}

}  // namespace kal
