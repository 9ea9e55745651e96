// The theme colours of every panel, shared by the whole game.
//
// `c1` is the darker tone (panel backgrounds, progress-bar fills, scrollbar handles, highlights),
// `c2` the lighter one (inner panels, buttons, progress-bar backgrounds). The values below are the
// ones in force at program start; the atmosphere switches both to a day or a night pair each time
// the game scene loads. Panels read them when they are created, so a change shows on the next
// panel, not on the ones already open.
#pragma once

#include "engine/core/Math.h"

namespace kal {

struct Constants {
    static inline float c1Red = 0.836f;
    static inline float c1Green = 0.746f;
    static inline float c1Blue = 0.55f;
    static inline float c1Alpha = 1.0f;
    static inline float c2Red = 0.895f;
    static inline float c2Green = 0.797f;
    static inline float c2Blue = 0.585f;
    static inline float c2Alpha = 1.0f;

    static Color C1() { return {c1Red, c1Green, c1Blue, c1Alpha}; }
    static Color C2() { return {c2Red, c2Green, c2Blue, c2Alpha}; }
    static void SetC1(const Color& c) { c1Red = c.r, c1Green = c.g, c1Blue = c.b, c1Alpha = c.a; }
    static void SetC2(const Color& c) { c2Red = c.r, c2Green = c.g, c2Blue = c.b, c2Alpha = c.a; }
    // Back to the program-start values (tests that run several games in one process).
    static void Reset() {
        SetC1({0.836f, 0.746f, 0.55f, 1.0f});
        SetC2({0.895f, 0.797f, 0.585f, 1.0f});
    }
};

}  // namespace kal
