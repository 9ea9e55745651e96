// The input module: samples the devices, a replay file or injected events once per frame, and
// records what it applied when asked. The app creates one and adds it to the world first.
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace kal {

struct InputModuleDesc {
    // Read the real devices through SDL (keyboard and mouse of the window, touches, controllers).
    // Off when headless; a replay replaces the devices but SDL window events are still pumped.
    bool devices = true;
    // Every applied event is written here with its time, in the replay line format.
    std::string recordFile;
    // Events are read from here instead of the devices.
    std::string replayFile;
    // Window size used for positions while no window exists (headless).
    int headlessWidth = 640;
    int headlessHeight = 360;
};

class InputModule : public EngineModule {
public:
    explicit InputModule(const InputModuleDesc& desc = {});
    ~InputModule() override;

    // Opens the record and replay files. False with a readable reason (file, line) on failure.
    bool Start(std::string& error);

    void BeginFrame() override;
    void EndFrame() override;

    // Seconds since the module started, on the clock that replay times use.
    double Now() const;
    // Events of the replay not yet applied.
    size_t PendingReplayEvents() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kal
