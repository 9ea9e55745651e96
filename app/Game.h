// The whole game: the world, the engine modules, the registered components, the scene data.
// The program and the scenario tests start it the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace kal {

class Game {
public:
    explicit Game(Options options);
    ~Game();

    // Registers components, reads the scene data, starts the modules and loads the boot
    // scene. False with a readable reason on failure.
    bool Start(std::string& error);
    // One frame; headless frames take the fixed frame time.
    void Frame();
    // Frames until the player quits or --frames is reached, then the outputs asked for at exit.
    // Returns the exit code: 0, or 1 when an output could not be written or, headless, a save
    // failed.
    int Run();

    World& GetWorld() { return *world_; }
    Assets& GetAssets() { return *assets_; }
    const Options& GetOptions() const { return options_; }
    int64_t FrameCount() const { return frames_; }

    static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
    static constexpr int kSoundRecordingRate = 44100;

    // With --record-sound: the mix of every frame so far, mono at kSoundRecordingRate.
    const std::vector<float>& SoundRecording() const { return recording_; }
    bool WriteSoundRecording(const std::string& path, std::string& error) const;

private:
    float NextFrameTime();
    int Finish();
    void RecordSound(float dt);

    Options options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Assets> assets_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    int64_t frames_ = 0;
    double lastTicks_ = -1;
    std::vector<float> recording_;
    double soundDue_ = 0;
};

// Every component type of the engine and the game, registered once per process.
void RegisterAllComponents();

}  // namespace kal
