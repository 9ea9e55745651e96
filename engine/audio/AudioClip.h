// A sound in memory: 16-bit samples, mono or stereo, immutable once made.
//
// Clips come from files under <assets>/sounds/: "<name>.wav" (PCM 8/16/24/32-bit or float,
// mono or stereo) or "<name>.json", a synthesis recipe (see engine/audio/README.md), so the
// game ships sounds of its own without recorded files.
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
    // Interleaved when stereo.
    std::vector<int16_t> samples;

    double Duration() const {
        return sampleRate > 0 && channels > 0 ? double(samples.size()) / channels / sampleRate : 0;
    }
    // A process-unique number, so a backend can cache what it made of the clip.
    uint64_t Id() const { return id_; }

    AudioClip();

private:
    uint64_t id_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Parsers. Each returns null and sets `error` on bad input; they never trust a size before
// checking the bytes that are left.
ClipPtr ParseWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);
ClipPtr SynthesizeClip(const Json& recipe, const std::string& name, std::string& error);

// Loads "<dir>/sounds/<name>.wav" or ".json", once per process (later calls share the clip).
// A clip name is a plain file name: no path separators, no "." or "..".
ClipPtr LoadClip(const std::string& assetDir, const std::string& name, std::string& error);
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
