// Clips: the WAV reader, the synthesiser of sound recipes, and the clip cache.
//
// Sections: clip · WAV · Ogg Vorbis · recipes · loading · scene-data field
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/audio/OggDecoder.h"
#include "engine/core/Assets.h"

namespace kal {

// ---- clip ---------------------------------------------------------------------------------------

AudioClip::AudioClip() {
    // Ids count up from 1 across all clips, so 0 is not handed out. The counter is atomic because
    // clips may be created on several threads.
    static std::atomic<uint64_t> next{1};
    id_ = next++;
}

// ---- WAV ----------------------------------------------------------------------------------------

namespace {

// Longest sound we accept: ten minutes of 48 kHz stereo, far above anything the game ships.
constexpr size_t kMaxSamples = size_t(48000) * 2 * 600;

// Assembles little-endian bytes whatever the host's byte order or the pointer's alignment. The top
// byte is widened to unsigned first, as shifting a value of 128 or more by 24 would run into the
// sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Scales by 32767 on both sides, so -1 becomes -32767 and 1 becomes 32767; anything louder is
// clamped instead of wrapping round.
int16_t ToS16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// Turns raw WAV samples of each accepted width into 16 bits. The caller must have checked format
// and bits first: bits below 8 would make the divisor zero, and the last branch takes everything
// else as 32-bit integers. Bytes left over after the last whole sample are ignored.
bool DecodeSamples(const uint8_t* data, size_t size, int format, int bits, std::vector<int16_t>& out,
                   std::string& error) {
    const size_t bytes = static_cast<size_t>(bits / 8);
    const size_t count = size / bytes;
    if (count > kMaxSamples) return error = "the sound is too long", false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        if (format == 3) {
            float f;
            std::memcpy(&f, p, 4);
            out[i] = ToS16(std::isfinite(f) ? f : 0.0f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            out[i] = static_cast<int16_t>((int(p[0]) - 128) << 8);
        } else if (bits == 16) {
            out[i] = static_cast<int16_t>(U16(p));
        } else if (bits == 24) {
            // Keeps the upper two of the three little-endian bytes; the lowest byte is dropped
            // without rounding. The 32-bit case below likewise keeps its top two.
            out[i] = static_cast<int16_t>(p[1] | (p[2] << 8));
        } else {
            out[i] = static_cast<int16_t>(p[2] | (p[3] << 8));
        }
    }
    return true;
}

}  // namespace

// Walks the chunks, remembering the format and where the samples lie, and decodes only after the
// walk. The format chunk may therefore come after the data chunk, and chunks of other kinds are
// stepped over.
ClipPtr ParseWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return error = "not a WAV file", nullptr;
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Chunks are padded to even sizes, so `pos` may step one past the end: compare, never subtract.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = U32(chunk + 4);
        // The loop condition guarantees the 8 header bytes, so this cannot go below zero. The
        // declared size comes from the file and is compared with it before the chunk body is read.
        const size_t left = bytes.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > left) return error = "broken format chunk", nullptr;
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            // Capped so that the conversion to int cannot turn negative; a capped rate still fails
            // the range check below.
            rate = static_cast<int>(std::min<uint32_t>(U32(chunk + 12), 1u << 30));
            bits = U16(chunk + 22);
            // The sub-format starts 24 bytes into the chunk body, which is byte 32 from the chunk
            // header. The size test makes sure the body reaches that far.
            if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);  // extensible: the sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, left);  // a truncated file keeps what it has
        }
        // A chunk that claims more than the file holds must be the last one, as no position after
        // it can be trusted.
        if (size > left) break;
        // Steps over the header, the body and the padding byte: a body of 5 bytes advances by 8 +
        // 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!format) return error = "no format chunk", nullptr;
    if (!data) return error = "no data chunk", nullptr;
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return error = "unsupported sample format (PCM 8/16/24/32-bit or float only)", nullptr;
    if (channels < 1 || channels > 2) return error = "only mono and stereo sounds are supported", nullptr;
    if (rate < 1000 || rate > 192000) return error = "unsupported sample rate " + std::to_string(rate), nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = channels;
    if (!DecodeSamples(data, dataSize, format, bits, clip->samples, error)) return nullptr;
    // Drops a half frame at the end, so the sample count divides evenly by the channels: 7 stereo
    // samples become 6.
    clip->samples.resize(clip->samples.size() - clip->samples.size() % size_t(channels));
    return clip;
}

// ---- Ogg Vorbis ---------------------------------------------------------------------------

ClipPtr ParseOgg(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name, std::string& error,
                 const ClipLimits& limits) {
    if (!bytes || bytes->empty()) return error = "empty file", nullptr;
    if (bytes->size() > limits.maxFileBytes) return error = "the file is too large", nullptr;
    OggDecoder decoder;
    if (!decoder.Open(bytes, error)) return nullptr;
    // The length in seconds picks one of three outcomes: refuse the sound, keep it encoded for
    // streaming, or decode it here in full.
    const double seconds = double(decoder.Frames()) / decoder.Rate();
    if (seconds > limits.maxSeconds) return error = "the sound is too long", nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = decoder.Rate();
    clip->channels = decoder.Channels();
    // A streamed clip holds the encoded bytes and its frame count and leaves samples empty, so
    // code that uses clips has to handle both forms. The bytes are shared, not copied.
    if (seconds > limits.streamAbove) {
        clip->encoded = std::move(bytes);
        clip->streamFrames = decoder.Frames();
        return clip;
    }
    // The header's length is a promise, not a fact: decode into what it claims and stop there.
    clip->samples.resize(static_cast<size_t>(decoder.Frames()) * size_t(clip->channels));
    // Counts frames, not samples; hence the multiplication by the channels wherever it indexes the
    // buffer. Each read asks for at most 4096 frames and never for more than the buffer has left.
    int64_t done = 0;
    while (done < decoder.Frames()) {
        const int want = static_cast<int>(std::min<int64_t>(4096, decoder.Frames() - done));
        const int got = decoder.Read(clip->samples.data() + done * clip->channels, want, error);
        if (got < 0) return nullptr;
        // The stream ended before its claimed length. What was decoded is kept and the buffer is
        // trimmed below; only a stream without a single frame is an error.
        if (got == 0) break;
        done += got;
    }
    if (done == 0) return error = "the stream holds no sound", nullptr;
    clip->samples.resize(static_cast<size_t>(done) * size_t(clip->channels));
    return clip;
}

// ---- recipes --------------------------------------------------------------------------------

namespace {

struct Layer {
    enum class Wave { Sine, Square, Saw, Triangle, Noise } wave = Wave::Sine;
    // Frequencies are in hertz. A negative frequencyEnd means no sweep; data cannot set one, since
    // the reader accepts only 0 and up.
    double frequency = 440, frequencyEnd = -1, gain = 1;
    double tremoloRate = 0, tremoloDepth = 0, vibratoRate = 0, vibratoDepth = 0;
};

struct Recipe {
    int sampleRate = 22050;
    // Durations and envelope times are in seconds. A lowpass of 0 leaves the filter out.
    double duration = 1, gain = 1, lowpass = 0;
    bool loop = false;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.005;
    uint32_t seed = 1;
    std::vector<Layer> layers;
};

// Reads an optional number: an absent key succeeds and keeps the default already in out. Callers
// chain these calls and stop at the first false, so the error text is that of the first bad key.
bool Number(const Json& j, const char* key, double& out, double lo, double hi, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return error = std::string("\"") + key + "\" must be a number", false;
    out = j[key].get<double>();
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused too.
    if (!(out >= lo && out <= hi))
        return error = std::string("\"") + key + "\" must lie in " + std::to_string(lo) + " .. " + std::to_string(hi),
               false;
    return true;
}

// Follows the same convention as Number for a rate in hertz and a depth from 0 to 1; an absent key
// keeps both defaults.
bool Pair(const Json& j, const char* key, double& a, double& b, std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return error = std::string("\"") + key + "\" must be [rate, depth]", false;
    a = v[0].get<double>();
    b = v[1].get<double>();
    if (!(a >= 0 && a <= 1000 && b >= 0 && b <= 1)) return error = std::string("\"") + key + "\" out of range", false;
    return true;
}

bool ReadLayer(const Json& j, Layer& l, std::string& error) {
    if (!j.is_object()) return error = "a layer must be an object", false;
    static const std::map<std::string, Layer::Wave> waves = {{"sine", Layer::Wave::Sine},
                                                             {"square", Layer::Wave::Square},
                                                             {"saw", Layer::Wave::Saw},
                                                             {"triangle", Layer::Wave::Triangle},
                                                             {"noise", Layer::Wave::Noise}};
    const std::string w = j.value("wave", std::string("sine"));
    auto it = waves.find(w);
    if (it == waves.end()) return error = "unknown wave \"" + w + "\" (sine, square, saw, triangle, noise)", false;
    l.wave = it->second;
    return Number(j, "frequency", l.frequency, 0, 20000, error) &&
           Number(j, "frequencyEnd", l.frequencyEnd, 0, 20000, error) && Number(j, "gain", l.gain, 0, 4, error) &&
           Pair(j, "tremolo", l.tremoloRate, l.tremoloDepth, error) &&
           Pair(j, "vibrato", l.vibratoRate, l.vibratoDepth, error);
}

bool ReadRecipe(const Json& j, Recipe& r, std::string& error) {
    if (!j.is_object()) return error = "a sound recipe must be a JSON object", false;
    // Number works on doubles, so the two integer fields pass through locals and are converted
    // only once their range is known to fit. A fractional rate is cut: 22050.7 becomes 22050.
    double rate = r.sampleRate, seed = r.seed;
    if (!Number(j, "sampleRate", rate, 8000, 96000, error) || !Number(j, "duration", r.duration, 0.001, 30, error) ||
        !Number(j, "gain", r.gain, 0, 4, error) || !Number(j, "lowpass", r.lowpass, 0, 48000, error) ||
        !Number(j, "seed", seed, 0, 4294967295.0, error))
        return false;
    r.sampleRate = static_cast<int>(rate);
    r.seed = static_cast<uint32_t>(seed);
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return error = "\"loop\" must be true or false", false;
        r.loop = j["loop"].get<bool>();
    }
    if (j.contains("envelope")) {
        const Json& e = j["envelope"];
        if (!e.is_object()) return error = "\"envelope\" must be an object", false;
        if (!Number(e, "attack", r.attack, 0, 30, error) || !Number(e, "decay", r.decay, 0, 30, error) ||
            !Number(e, "sustain", r.sustain, 0, 1, error) || !Number(e, "release", r.release, 0, 30, error))
            return false;
    }
    // The limit of 16 layers, together with 30 seconds and 96000 Hz above, bounds the work and
    // memory one recipe can demand: at most 2,880,000 samples per layer.
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty() || j["layers"].size() > 16)
        return error = "\"layers\" must list 1 to 16 layers", false;
    for (const Json& lj : j["layers"]) {
        Layer l;
        if (!ReadLayer(lj, l, error)) return false;
        r.layers.push_back(l);
    }
    return true;
}

// A loop must end where it starts: every periodic part gets a whole number of cycles.
double WholeCycles(double frequency, double duration) {
    if (frequency <= 0) return 0;
    return std::max(1.0, std::round(frequency * duration)) / duration;
}

// Phase is counted in cycles, and only its fraction matters. All shapes lie within -1 to 1; the
// triangle starts at -1, crosses 0 at a quarter and peaks at a half.
double Wave(Layer::Wave w, double phase, uint32_t& noise) {
    const double f = phase - std::floor(phase);
    switch (w) {
        case Layer::Wave::Sine: return std::sin(2 * M_PI * f);
        case Layer::Wave::Square: return f < 0.5 ? 1 : -1;
        case Layer::Wave::Saw: return 2 * f - 1;
        case Layer::Wave::Triangle: return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
        // Ignores the phase and advances the caller's generator, wrapping modulo 2^32. The upper
        // 24 bits are used because the low bits of such a generator repeat quickly; divided by
        // 2^23 they span 0 to just under 2, then shift to -1 to 1.
        case Layer::Wave::Noise: noise = noise * 1664525u + 1013904223u; return (noise >> 8) / double(1 << 23) - 1;
    }
    return 0;
}

// Level at time t, from 0 to 1. Loops get a constant 1, as a fade would be heard at every turn.
double Envelope(const Recipe& r, double t) {
    if (r.loop) return 1;
    double v = r.sustain;
    // With an attack or decay of 0 its comparison fails, so neither division ever has a zero
    // divisor. For attack 0.1, decay 0.2 and sustain 0.5, t = 0.2 gives 1 - 0.5 * 0.1 / 0.2 =
    // 0.75.
    if (t < r.attack) v = t / r.attack;
    else if (t < r.attack + r.decay) v = 1 - (1 - r.sustain) * (t - r.attack) / r.decay;
    const double untilEnd = r.duration - t;
    // Release scales the level reached so far, so a sound too short for its attack and decay still
    // fades out at its end.
    if (r.release > 0 && untilEnd < r.release) v *= std::max(0.0, untilEnd / r.release);
    return v;
}

// Mixes all layers, filters the sum, then applies gain and envelope. The recipe is taken by value
// because a loop rewrites its duration and frequencies.
std::vector<float> Render(Recipe r) {
    const size_t n = static_cast<size_t>(std::llround(r.duration * r.sampleRate));
    if (r.loop) {
        // Uses the length that whole samples really give, or the cycles would not quite fit: 0.001
        // s at 22050 Hz is 22.05 samples, rounded to 22, or about 0.000998 s.
        r.duration = double(n) / r.sampleRate;
        for (Layer& l : r.layers) {
            l.frequency = WholeCycles(l.frequency, r.duration);
            l.frequencyEnd = -1;  // a sweep cannot loop
            l.tremoloRate = WholeCycles(l.tremoloRate, r.duration);
            l.vibratoRate = WholeCycles(l.vibratoRate, r.duration);
        }
    }
    std::vector<float> out(n, 0.0f);
    const double dt = 1.0 / r.sampleRate;
    for (const Layer& l : r.layers) {
        // Every layer restarts from the recipe's seed, so the same recipe always renders the same
        // sound.
        uint32_t noise = r.seed;
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i * dt;
            const double sweep =
                l.frequencyEnd >= 0 ? l.frequency + (l.frequencyEnd - l.frequency) * t / r.duration : l.frequency;
            // Vibrato bends the frequency by up to its depth either way. Over whole vibrato cycles
            // the bends cancel out, so a loop's phase still ends on a whole cycle.
            const double vib = 1 + l.vibratoDepth * std::sin(2 * M_PI * l.vibratoRate * t);
            // Swings the level between 1 and 1 - depth, starting at 1; a rate of 0 leaves it at 1.
            const double trem = 1 - l.tremoloDepth * 0.5 * (1 - std::cos(2 * M_PI * l.tremoloRate * t));
            out[i] += static_cast<float>(l.gain * trem * Wave(l.wave, phase, noise));
            // The phase is summed step by step instead of computed as frequency times t, which
            // would make the wave jump whenever sweep or vibrato changes the frequency.
            phase += sweep * vib * dt;
        }
    }
    if (r.lowpass > 0) {
        // One pole; a loop runs through twice so that its start carries the filter state of its end.
        const float a = static_cast<float>(1 - std::exp(-2 * M_PI * r.lowpass * dt));
        float y = 0;
        std::vector<float> filtered(n);
        // y is not reset between passes, and the second pass overwrites the first one's output.
        for (int pass = 0; pass < (r.loop ? 2 : 1); ++pass)
            for (size_t i = 0; i < n; ++i) filtered[i] = y += a * (out[i] - y);
        out.swap(filtered);
    }
    // The envelope comes after the filter, whose lag would otherwise smear the fade at the end of
    // the sound.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(out[i] * r.gain * Envelope(r, i * dt));
    return out;
}

}  // namespace

ClipPtr SynthesizeClip(const Json& recipe, const std::string& name, std::string& error) {
    Recipe r;
    if (!ReadRecipe(recipe, r, error)) return nullptr;
    const std::vector<float> wave = Render(r);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = r.sampleRate;
    clip->channels = 1;
    clip->samples.reserve(wave.size());
    // Layers and gains may add up to more than 1; ToS16 clips the excess here.
    for (float v : wave) clip->samples.push_back(ToS16(v));
    return clip;
}

// ---- loading ------------------------------------------------------------------------------------

bool IsValidClipName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           // isalnum is undefined for negative values, which a plain char can hold
                           // for bytes above 127; hence the cast.
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' ||
                                  c == '.';
                       }) &&
           name.find("..") == std::string::npos;
}

namespace {

bool ReadFile(const std::filesystem::path& p, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) return error = p.string() + ": cannot read the file", false;
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (size > ClipLimits{}.maxFileBytes) return error = p.string() + ": the file is too large", false;
    std::ifstream in(p, std::ios::binary);
    out.resize(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))
        return error = p.string() + ": cannot read the file", false;
    return true;
}

ClipPtr LoadFile(const std::filesystem::path& file, const std::string& name, std::string& error) {
    // Held by a shared pointer because a streamed Ogg clip keeps these bytes after this function
    // returns.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadFile(file, *bytes, error)) return nullptr;
    ClipPtr c;
    const std::string ext = file.extension().string();
    if (ext == ".ogg") {
        c = ParseOgg(std::move(bytes), name, error);
    } else if (ext == ".wav") {
        c = ParseWav(*bytes, name, error);
    } else {
        // The last argument turns exceptions off: broken JSON comes back as a discarded value and
        // is reported like any other load error.
        const Json j = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (j.is_discarded()) error = "not valid JSON";
        else c = SynthesizeClip(j, name, error);
    }
    if (!c) error = file.string() + ": " + error;
    return c;
}

// The order is the preference when a name has several files. LoadAllClips uses the same list to
// decide which files are sounds.
const char* const kClipExtensions[] = {".ogg", ".wav", ".json"};

ClipPtr LoadUncached(const std::filesystem::path& dir, const std::string& name, std::string& error) {
    for (const char* ext : kClipExtensions) {
        const auto file = dir / (name + ext);
        // The first file that exists decides. If it fails to load, its error is returned and the
        // other extensions are not tried.
        if (std::filesystem::exists(file)) return LoadFile(file, name, error);
    }
    return error = "no sound \"" + name + "\" in " + dir.string() + " (.ogg, .wav or .json)", nullptr;
}

// The mutex guards the map below and must be held for every access to it. Both are created on
// first use, so clips can be loaded during static initialisation too.
std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, ClipPtr>& Cache() {
    static std::map<std::string, ClipPtr> c;
    return c;
}

}  // namespace

ClipPtr LoadClip(const std::string& assetDir, const std::string& name, std::string& error) {
    if (!IsValidClipName(name)) return error = "\"" + name + "\" is not a sound name", nullptr;
    const std::filesystem::path dir = std::filesystem::path(assetDir) / "sounds";
    const std::string key = (dir / name).string();
    // Held through the load as well, so two threads asking for one sound decode it once; the price
    // is that other requests wait meanwhile.
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    ClipPtr c = LoadUncached(dir, name, error);
    // Only successes are cached, so a failed name is tried again on the next call. The key
    // contains the folder, which keeps equal names from different asset folders apart.
    if (c) cache[key] = c;
    return c;
}

// Loads every sound into the cache and stops at the first bad one, so broken files show up here
// and not at first play.
bool LoadAllClips(const std::string& assetDir, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(assetDir) / "sounds";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return true;  // a game without sounds is quiet, not broken
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) files.push_back(e.path());
    // Directory order is unspecified; sorting makes the same folder report the same first error
    // each time.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::filesystem::path> seen;
    for (const auto& f : files) {
        const std::string ext = f.extension().string();
        if (std::find(std::begin(kClipExtensions), std::end(kClipExtensions), ext) == std::end(kClipExtensions))
            continue;
        // The name is the file name without its last extension, so horn.ogg and horn.wav both
        // claim "horn" and the second is refused below.
        const std::string name = f.stem().string();
        if (!IsValidClipName(name)) return error = f.string() + ": not a sound name", false;
        // Two files of one name would leave one of them unheard and unchecked.
        if (auto [it, fresh] = seen.emplace(name, f); !fresh)
            return error =
                       f.string() + ": " + it->second.filename().string() + " already names the sound \"" + name + "\"",
                   false;
        if (!LoadClip(assetDir, name, error)) return false;
    }
    return true;
}

// ---- scene-data field -----------------------------------------------------------------------

std::string FieldCodec<AudioClipRef>::Read(const Json& v, AudioClipRef& out, FieldContext& ctx) {
    // Null and an empty name both mean no sound and succeed with an empty clip.
    if (v.is_null()) {
        out = AudioClipRef{};
        return {};
    }
    if (!v.is_string()) return "expected the name of a sound in sounds/";
    out.name = v.get<std::string>();
    if (out.name.empty()) {
        out.clip.reset();
        return {};
    }
    const std::string dir = ctx.assets ? ctx.assets->Dir() : Assets::DefaultDir();
    std::string error;
    // On failure the name stays set while the clip is empty, and the loader's message goes back to
    // the reader of the scene data.
    out.clip = LoadClip(dir, out.name, error);
    return out.clip ? std::string() : error;
}

}  // namespace kal
