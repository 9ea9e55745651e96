// Uniform random numbers for the game. Frame thread only. Tests seed it or replace the source.
#pragma once

#include <cstdint>
#include <functional>

namespace kal {

struct Random {
    // A float in [min, max] (both ends included).
    static float Range(float min, float max);
    // An int in [min, max) (max excluded); min when max <= min.
    static int Range(int min, int max);
    // A float in [0, 1].
    static float Value();

    // Restarts the default generator with a fixed seed.
    static void Seed(uint64_t seed);
    // Replaces the generator by a function returning values in [0, 1); an empty function
    // restores the default generator.
    static void SetSource(std::function<double()> unit);
};

}  // namespace kal
