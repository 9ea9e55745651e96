/*
 * Draws its numbers through Unit, which asks the installed source or else the shared engine, so
 * Seed has no visible effect while a source is set.
 */
#include "engine/platform/Random.h"

#include <random>

namespace kal {
namespace {

std::mt19937_64& Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
std::function<double()> source;

// A double in [0, 1).
double Unit() {
    if (source) return source();
    // Dropping 11 of the 64 bits leaves 53, the precision of a double, so the result cannot round
    // up to 1.
    return static_cast<double>(Engine()() >> 11) * 0x1.0p-53;
}

}  // namespace

float Random::Range(float min, float max) {
    const float v = min + static_cast<float>(Unit() * (static_cast<double>(max) - min));
    // Rounding to float can land just above max.
    return v > max ? max : v;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const double span = static_cast<double>(max) - min;
    auto v = static_cast<long long>(min + static_cast<long long>(Unit() * span));
    if (v >= max) v = max - 1;
    return static_cast<int>(v);
}

float Random::Value() { return static_cast<float>(Unit()); }

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

void Random::SetSource(std::function<double()> unit) { source = std::move(unit); }

}  // namespace kal
