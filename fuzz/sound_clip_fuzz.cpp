// Feeds arbitrary bytes to the sound readers: Ogg Vorbis decoded once and streamed to its end,
// and WAV. An error is fine, a crash or a leak is not.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
    std::string error;
    kal::ClipLimits limits;
    limits.maxSeconds = 30;
    kal::ParseOgg(bytes, "fuzz", error, limits);
    kal::OggDecoder stream;
    if (stream.Open(bytes, error) && stream.Frames() < 48000 * 30) {
        std::vector<int16_t> buffer(4096 * 2);
        for (int i = 0; i < 1000 && stream.Read(buffer.data(), 4096, error) > 0; ++i) {
        }
        stream.Rewind();
    }
    kal::ParseWav(*bytes, "fuzz", error);
    return 0;
}
