// A sound: 16-bit samples in memory, or an Ogg Vorbis stream decoded while it plays; mono or
// stereo, immutable once made.
//
// Clips come from files under <assets>/sounds/: "<name>.ogg" (Ogg Vorbis: short ones decoded
// once, long ones streamed), "<name>.wav" (PCM 8/16/24/32-bit or float) or "<name>.json", a
// synthesis recipe (see engine/audio/README.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace kal {

class AudioClip {
public:
    std::string name;
    int sampleRate = 22050;
    int channels = 1;
    // Interleaved when stereo. Empty for a streamed clip.
    std::vector<int16_t> samples;
    // A streamed clip keeps its compressed file here and each playing voice decodes its own way
    // through it (a few hundred milliseconds ahead), so a long ambient loop costs its file size in
    // memory, not ten times that.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    int64_t streamFrames = 0;

    bool Streamed() const { return encoded != nullptr; }
    int64_t Frames() const { return Streamed() ? streamFrames : channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double Duration() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }
    // A process-unique number, so a backend can cache what it made of the clip.
    uint64_t Id() const { return id_; }

    AudioClip();

private:
    uint64_t id_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// What a sound file may hold, checked before anything is decoded (as for pictures).
struct ClipLimits {
    size_t maxFileBytes = size_t(32) << 20;
    double maxSeconds = 600;
    // Ogg clips longer than this are streamed; shorter ones are decoded once when loaded.
    double streamAbove = 8;
};

// Parsers. Each returns null and sets `error` on bad input; they never trust a size before
// checking the bytes that are left.
ClipPtr ParseWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);
ClipPtr ParseOgg(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name, std::string& error,
                 const ClipLimits& limits = {});
ClipPtr SynthesizeClip(const Json& recipe, const std::string& name, std::string& error);

// Loads "<dir>/sounds/<name>.ogg", ".wav" or ".json" (the first that exists), once per process
// (later calls share the clip). A clip name is a plain file name: no path separators, no "..".
// Errors name the file.
ClipPtr LoadClip(const std::string& assetDir, const std::string& name, std::string& error);
// Loads every sound file of "<dir>/sounds/", so that a missing or broken sound stops the game at
// start with the file's name rather than going quiet in play. False with the first error.
bool LoadAllClips(const std::string& assetDir, std::string& error);
bool IsValidClipName(const std::string& name);

// A clip named in scene data ("clip": "EngineIdle"); checked to exist when the data loads and
// loaded when the component is created.
struct AudioClipRef {
    std::string name;
    ClipPtr clip;
    explicit operator bool() const { return clip != nullptr; }
};

template <>
struct FieldCodec<AudioClipRef> {
    static const char* Name() { return "audio clip"; }
    static std::string Read(const Json& v, AudioClipRef& out, FieldContext& ctx);
};

}  // namespace kal
