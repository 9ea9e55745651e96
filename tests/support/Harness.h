// Test harness: a world without a window, stepped at a fixed frame time.
//
//     Harness h;                       // a bare world with in-memory scene data
//     h.assets.AddTemplate(R"({...})");
//     h.Step(10);                      // ten frames of 1/60 s
//     h.Advance(2.5);                  // frames until 2.5 s of game time have passed
//
// Component types are registered by the test itself (RegisterComponent<T>() or a subsystem's
// Register...Components()). For whole-game scenarios, see GameHarness.h.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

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

// Adds each JSON text as a template and expects it to be refused with an error that mentions
// `mention` (a field or key name).
void ExpectTemplatesRejected(Assets& assets, std::initializer_list<const char*> texts, const std::string& mention);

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

}  // namespace kal::test
