// The audio module: one OpenAL Soft device and a voice per playing AudioSource.
//
// If no device opens (no sound card, headless), the game goes on silent after one log line.
// Tests open OpenAL's loopback device and pull rendered samples with RenderLoopback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace kal {

class AudioSource;

struct AudioModuleDesc {
    enum class Device { System, Loopback, None };
    Device device = Device::System;
    int loopbackRate = 44100;  // mono 16-bit float output of the loopback device
    // Where clips named in scene data are found ("<assetDir>/sounds/").
    std::string assetDir;
};

class AudioModule : public EngineModule {
public:
    explicit AudioModule(const AudioModuleDesc& desc = {});
    ~AudioModule() override;

    // True when sound reaches a device (system or loopback).
    bool HasDevice() const;
    float MasterVolume() const;
    void SetMasterVolume(float v);

    // Applies the sources' volume, pitch and play state; runs at the end of every frame.
    void EndFrame() override;
    // Loopback only: renders `frames` mono samples (-1..1) of the current mix.
    std::vector<float> RenderLoopback(int frames);

    // Used by AudioSource.
    void SourcePlay(AudioSource* s);
    void SourceStop(AudioSource* s);
    void SourceGone(AudioSource* s);

    static AudioModule* Current();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kal
