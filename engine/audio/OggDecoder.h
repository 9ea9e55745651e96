// Ogg Vorbis decoding over bytes in memory (libvorbisfile inside; internal to engine/audio).
//
// One decoder reads one stream from its start; several decoders may share the same bytes. The
// bytes are untrusted: every fault is a readable error, never a crash, and nothing is trusted
// before the library has checked the headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kal {

class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Reads the headers. False with a reason when the bytes are no Ogg Vorbis stream, or one with
    // more than two channels, a rate outside 1 … 192 kHz, or format changes between its links.
    bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error);
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    // Frames in the whole stream (a frame is one sample of each channel).
    int64_t Frames() const { return frames_; }

    // Decodes up to `frames` frames of interleaved 16-bit samples into `out`. Returns the frames
    // written, 0 at the end of the stream, -1 on a fault in the data (then `error` says which).
    int Read(int16_t* out, int frames, std::string& error);
    // Back to the first sample, for loops.
    bool Rewind();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
};

}  // namespace kal
