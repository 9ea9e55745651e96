// Game time of the current frame. Written by World::Step only.
#pragma once

#include <cstdint>

namespace kal {

struct Time {
    // Scaled frame time in seconds, the raw frame time capped at maximumDeltaTime first.
    // Inside FixedUpdate and the physics step it equals fixedDeltaTime.
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline float timeScale = 1;
    // Scaled game time since the world started; delayed calls run on it.
    static inline double time = 0;
    static inline double unscaledTime = 0;
    static inline double fixedTime = 0;
    static inline int64_t frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        timeScale = 1;
        time = unscaledTime = fixedTime = 0;
        frameCount = 0;
    }
};

}  // namespace kal
