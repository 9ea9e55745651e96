// The audio module: one OpenAL Soft device, a voice per playing AudioSource or one-shot, and the
// listener that spatial sounds are heard from.
//
// If no device opens (no sound card, headless), the game goes on silent after one log line.
// Tests open OpenAL's loopback device and pull rendered samples with RenderLoopback.
//
// Frame-thread cost: EndFrame touches a voice only where a value changed, plus one state query
// per voice. Streamed clips are decoded on a worker thread (system device) or between the
// slices of RenderLoopback (loopback device), never in EndFrame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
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

// How a fire-and-forget sound plays (see AudioSource for the meaning of each field).
struct OneShot {
    float volume = 1;
    float pitch = 1;
    bool spatial = false;
    Vec3 position{0};
    float minDistance = 2;
    float maxDistance = 40;
    bool ui = false;
};

class AudioModule : public EngineModule {
public:
    explicit AudioModule(const AudioModuleDesc& desc = {});
    ~AudioModule() override;

    // True when sound reaches a device (system or loopback).
    bool HasDevice() const;
    const std::string& AssetDir() const;
    // The settings' volume, 0..1 (0 while the sound is switched off): scales everything at once.
    float MasterVolume() const;
    void SetMasterVolume(float v);

    // Where the player hears from (the camera). A provider, when set, is asked at every EndFrame
    // and may decline (false) to keep the last pose.
    void SetListener(const Vec3& position, const Quat& rotation);
    void SetListenerProvider(std::function<bool(Vec3&, Quat&)> provider);
    Vec3 ListenerPosition() const;

    // Plays `clip` once, owned by the module. At most kMaxOneShots play at once: a new one takes
    // the voice of the oldest. Paused like any source unless `ui`.
    static constexpr int kMaxOneShots = 24;
    void PlayOneShot(const ClipPtr& clip, const OneShot& how);
    int OneShotsPlaying() const;

    // Applies the sources' volume, pitch, position and play state; runs at the end of every frame.
    void EndFrame() override;
    // Loopback only: renders `frames` mono samples (-1..1) of the current mix.
    std::vector<float> RenderLoopback(int frames);

    // The gain of a spatial sound at `distance` (see AudioSource).
    static float Attenuation(float distance, float minDistance, float maxDistance);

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
