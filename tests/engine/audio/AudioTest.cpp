/*
 * Tests sound by measuring rendered samples and by inspecting clips. The loopback tests let OpenAL
 * render into memory, so pitch and volume can be checked as frequency and RMS without a speaker;
 * they are skipped where that device is missing. The silent test runs without a device and follows
 * playback by frame time alone. The clip tests cover synthesis from recipes, WAV parsing and
 * loading by name. In the loopback tests a change reaches the output with h.Step(), after which a
 * short window is rendered and thrown away before measuring.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "support/Harness.h"

namespace kal::test {
namespace {

constexpr int kRate = 44100;

ClipPtr Sine(double frequency, double seconds, bool loop) {
    std::string error;
    Json recipe = {{"sampleRate", kRate},
                   {"duration", seconds},
                   {"loop", loop},
                   {"layers", Json::array({{{"wave", "sine"}, {"frequency", frequency}, {"gain", 0.5}}})}};
    // A one-shot gets no fade at either end, so it sounds at full strength over its whole length.
    if (!loop) recipe["envelope"] = {{"attack", 0}, {"release", 0}};
    ClipPtr c = SynthesizeClip(recipe, "sine", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Frequency from rising zero crossings, over a whole window of samples.
double Frequency(const std::vector<float>& s, int rate) {
    // The first crossing only marks the start; each later one completes a cycle. Crossings at
    // samples 100, 200 and 300 count 2 cycles over 200 samples, which is 441 Hz at a rate of
    // 44100.
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            else ++crossings;
            last = static_cast<int>(i);
        }
    // Fewer than two crossings give 0, which also avoids dividing by a zero distance.
    return crossings > 0 ? crossings * double(rate) / (last - first) : 0;
}

double Rms(const std::vector<float>& s) {
    // A sine with a peak of 0.5 has an RMS of about 0.354. The samples must not be empty.
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioModuleDesc desc;
        desc.device = AudioModuleDesc::Device::Loopback;
        // The same rate as the clips, so at pitch 1 nothing has to be resampled.
        desc.loopbackRate = kRate;
        audio = std::make_unique<AudioModule>(desc);
        if (!audio->HasDevice()) GTEST_SKIP() << "OpenAL's loopback device is not available";
        h.world.AddModule(audio.get());
        RegisterAudioComponents();
        source = h.world.CreateObject("Speaker")->AddComponent<AudioSource>();
        // 441 Hz at 44100 samples per second is exactly 100 samples per cycle, so one second holds
        // whole cycles and loops without a jump.
        source->SetClip(Sine(441, 1.0, true));
        source->loop = true;
    }
    void TearDown() override {
        // `audio` is declared after `h` and therefore destroyed before it. Objects and module have
        // to leave the world here, or the world would outlive a module it still points to.
        h.world.DestroyAll();
        h.world.RemoveModule(audio.get());
    }
    // Plays at the given settings and returns a window of rendered samples after a settling part.
    std::vector<float> Measure(float pitch, float volume) {
        source->pitch = pitch;
        source->volume = volume;
        source->Play();
        h.Step();
        audio->RenderLoopback(2048);  // let the mixer's fade-in pass
        return audio->RenderLoopback(kRate / 2);
    }

    Harness h;
    std::unique_ptr<AudioModule> audio;
    AudioSource* source = nullptr;
};

TEST_F(LoopbackTest, PitchScalesTheFrequency) {
    for (float pitch : {1.0f, 1.5f, 2.0f, 0.5f}) {
        const double f = Frequency(Measure(pitch, 1), kRate);
        // The tolerance is one percent of the expected value: at pitch 1.5, 661.5 Hz give or take
        // 6.6.
        EXPECT_NEAR(f, 441 * pitch, 441 * pitch * 0.01) << "pitch " << pitch;
    }
}

TEST_F(LoopbackTest, VolumeScalesTheAmplitudeAndFieldChangesApplyEachFrame) {
    const double full = Rms(Measure(1, 1));
    // The later checks divide by `full`, so a silent reference has to stop the test here.
    ASSERT_GT(full, 0.1);
    EXPECT_NEAR(Rms(Measure(1, 0.5f)) / full, 0.5, 0.02);
    // Changing the field while playing reaches the sound at the end of the frame.
    source->volume = 0.25f;
    h.Step();
    audio->RenderLoopback(2048);
    EXPECT_NEAR(Rms(audio->RenderLoopback(kRate / 4)) / full, 0.25, 0.02);
    source->Stop();
    h.Step();
    audio->RenderLoopback(2048);
    EXPECT_LT(Rms(audio->RenderLoopback(4096)), 1e-4);
}

TEST_F(LoopbackTest, DisablingStopsAndEnablingPlaysAgainWhenPlayOnAwake) {
    source->playOnAwake = true;
    Measure(1, 1);
    ASSERT_TRUE(source->IsPlaying());
    source->SetEnabled(false);
    // The state changes at once, while the output is only expected to be silent after the next
    // frame.
    EXPECT_FALSE(source->IsPlaying());
    h.Step();
    audio->RenderLoopback(2048);
    EXPECT_LT(Rms(audio->RenderLoopback(4096)), 1e-4);
    // No Play() follows: with `playOnAwake` set, enabling alone has to start the sound.
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());
    h.Step();
    audio->RenderLoopback(2048);
    EXPECT_GT(Rms(audio->RenderLoopback(4096)), 0.1);
    source->Play();  // a disabled source never starts
    // The source is playing at this point, so the check below shows both that deactivating its
    // object stops it and that Play() does not start it again.
    source->gameObject->SetActive(false);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

// Without a device the game runs the same, silently.
TEST(SilentAudio, AOneShotEndsAfterItsLengthAtItsPitch) {
    Harness h;
    AudioModuleDesc desc;
    desc.device = AudioModuleDesc::Device::None;
    AudioModule audio(desc);
    h.world.AddModule(&audio);
    RegisterAudioComponents();
    auto* s = h.world.CreateObject("Horn")->AddComponent<AudioSource>();
    s->SetClip(Sine(440, 0.5, false));
    s->pitch = 2;
    s->Play();
    // At pitch 2 the half-second clip lasts 0.25 s, or 15 frames of 1/60 s. 14 frames fall just
    // short of the end and 16 are past it.
    h.Step(14);  // 0.233 s of real time plays 0.467 s of the clip
    EXPECT_TRUE(s->IsPlaying());
    h.Step(2);
    EXPECT_FALSE(s->IsPlaying());
    s->loop = true;
    s->Play();
    // Two seconds, eight times the length of the clip at this pitch; only looping keeps it
    // playing.
    h.Step(120);
    EXPECT_TRUE(s->IsPlaying());
    h.world.DestroyAll();
    h.world.RemoveModule(&audio);
}

TEST(AudioClips, ALoopingRecipeJoinsWithoutAClick) {
    // 443 Hz does not fit 0.1 s in whole cycles; the loop rounds it so the end meets the start.
    ClipPtr c = Sine(443, 0.1, true);
    ASSERT_TRUE(c);
    const auto& s = c->samples;
    // The sine is steepest where it starts, near zero, so this is about the largest change between
    // neighbouring samples. The join may differ by no more than that, plus 2 for rounding. Here
    // 44.3 cycles become 44, which makes 440 Hz, and the duration stays 0.1 s.
    const int step = std::abs(s[1] - s[0]);
    EXPECT_LE(std::abs(s.front() - s.back()), step + 2);
    EXPECT_NEAR(c->Duration(), 0.1, 1e-4);
}

TEST(AudioClips, BadRecipesAreRefusedWithAReason) {
    // Every text is valid JSON, so Json::parse passes and the refusal comes from SynthesizeClip,
    // as a null clip with a reason and not as an exception.
    const char* const bad[] = {
        R"({"layers": []})",
        R"({"layers": [{"wave": "organ"}]})",
        R"({"duration": 0, "layers": [{"wave": "sine"}]})",
        R"({"duration": 100000, "layers": [{"wave": "sine"}]})",
        R"({"sampleRate": 10, "layers": [{"wave": "sine"}]})",
        R"({"layers": [{"wave": "sine", "frequency": "high"}]})",
        R"({"layers": [{"wave": "sine", "tremolo": [1]}]})",
        R"([1, 2])",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(SynthesizeClip(Json::parse(text), "x", error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Builds a WAV file with the plain 44-byte header: the fmt size stands at byte 16, the data size
// at byte 40, and the samples start at byte 44. The size in the RIFF header leaves out its own
// first 8 bytes, hence 36 plus the data.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> w;
    auto put = [&w](uint32_t v, int n) {
        // WAV numbers are little-endian, lowest byte first, whatever the byte order of the
        // machine.
        for (int i = 0; i < n; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(uint32_t(36 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(uint32_t(format), 2);
    put(uint32_t(channels), 2);
    put(uint32_t(rate), 4);
    put(uint32_t(rate * channels * bits / 8), 4);
    put(uint32_t(channels * bits / 8), 2);
    put(uint32_t(bits), 2);
    tag("data");
    put(uint32_t(data.size()), 4);
    for (uint8_t b : data) w.push_back(b);
    return w;
}

TEST(AudioClips, WavFilesOfTheCommonFormatsRead) {
    std::string error;
    // 16-bit mono: 0x4000 is half scale.
    ClipPtr c = ParseWav(Wav(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0xC0}), "a", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->samples, (std::vector<int16_t>{16384, -16384}));
    EXPECT_EQ(c->sampleRate, 22050);
    // 8-bit is unsigned around 128.
    c = ParseWav(Wav(1, 1, 8000, 8, {128, 192}), "b", error);
    ASSERT_TRUE(c) << error;
    // (192 - 128) * 256 = 16384.
    EXPECT_EQ(c->samples, (std::vector<int16_t>{0, 16384}));
    // Float stereo.
    std::vector<uint8_t> f(8);
    const float v[2] = {0.5f, -1.0f};
    std::memcpy(f.data(), v, 8);
    c = ParseWav(Wav(3, 2, 44100, 32, f), "c", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->channels, 2);
    // Floats are scaled by 32767: 0.5 gives 16383.5, rounded to 16384, and -1 gives -32767, so
    // both signs reach equally far.
    EXPECT_EQ(c->samples, (std::vector<int16_t>{16384, -32767}));
}

TEST(AudioClips, BrokenWavFilesAreRefusedNotTrusted) {
    std::vector<uint8_t> lying = Wav(1, 1, 22050, 16, {1, 2, 3, 4});
    // Bytes 16 to 18 are the low three of the fmt size, which now claims 16777215 bytes.
    lying[16] = 0xFF;  // fmt chunk claims to be larger than the file
    lying[17] = 0xFF;
    lying[18] = 0xFF;
    std::vector<uint8_t> truncated = Wav(1, 1, 22050, 16, std::vector<uint8_t>(100, 0));
    // The file shrinks from 144 to 93 bytes. After the header 49 remain, which is 24 whole 16-bit
    // samples and one odd byte to drop.
    truncated.resize(truncated.size() - 51);  // the data chunk says 100 bytes, 49 are there
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"empty", {}, false},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), false},
        {"lying fmt size", lying, false},
        {"three channels", Wav(1, 3, 22050, 16, {0, 0, 0, 0, 0, 0}), false},
        {"12-bit", Wav(1, 1, 22050, 12, {0, 0}), false},
        {"compressed", Wav(2, 1, 22050, 16, {0, 0}), false},
        {"rate 0", Wav(1, 1, 0, 16, {0, 0}), false},
        {"truncated data keeps whole samples", truncated, true},
    };
    for (const auto& c : cases) {
        std::string error;
        ClipPtr clip = ParseWav(c.bytes, "x", error);
        EXPECT_EQ(clip != nullptr, c.ok) << c.what << ": " << error;
        if (clip) {
            // Applies to the truncated file alone, the one case that yields a clip.
            EXPECT_EQ(clip->samples.size(), 24u) << c.what;
        }
    }
}

TEST(AudioClips, TheGameShipsItsOwnSounds) {
    for (const char* name : {"EngineLoad", "EngineIdle", "Horn", "Click"}) {
        std::string error;
        ClipPtr c = LoadClip(Assets::DefaultDir(), name, error);
        ASSERT_TRUE(c) << name << ": " << error;
        EXPECT_GT(c->Duration(), 0.01) << name;
        int peak = 0;
        for (int16_t s : c->samples) peak = std::max(peak, std::abs(int(s)));
        // The peak must lie between these limits: loud enough to be heard, and short of full
        // scale, where a sample may have been cut off.
        EXPECT_GT(peak, 3000) << name << " is nearly silent";
        EXPECT_LT(peak, 32767) << name << " clips";
    }
}

TEST(AudioClips, ClipNamesCannotLeaveTheSoundsFolder) {
    // Covers parent folders, subfolders with either slash, dots alone, an empty name and an
    // absolute path. The name check is tested by itself as well, because LoadClip would also fail
    // when the file merely does not exist.
    for (const char* name : {"../scenes/Boot", "a/b", "..", ".", "", "/etc/passwd", "x\\y"}) {
        std::string error;
        EXPECT_FALSE(LoadClip(Assets::DefaultDir(), name, error)) << name;
        EXPECT_FALSE(IsValidClipName(name)) << name;
    }
}

TEST(AudioClips, SceneDataNamesAClipAndAMissingOneIsALoadError) {
    log::SetQuiet(true);
    RegisterAudioComponents();
    TempDir dir;
    for (const char* sub : {"scenes", "templates", "sounds"}) std::filesystem::create_directories(dir.Path() / sub);
    // Written before the template is added, because the clip name is resolved while the template
    // loads.
    std::ofstream(dir.Path() / "sounds" / "Beep.json") << R"({"layers": [{"wave": "square", "frequency": 880}]})";
    Harness h(dir.Str());
    h.assets.AddTemplate(R"({"name": "Bike", "components": [
        {"type": "AudioSource", "clip": "Beep", "loop": true, "playOnAwake": true, "volume": 0.3}]})");
    GameObject* bike = h.world.Instantiate("Bike");
    auto* s = bike->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->clip);
    EXPECT_EQ(s->clip.clip->name, "Beep");
    // The error comes from AddTemplate, before any object exists, so a wrong clip name shows at
    // loading and not when the sound should play.
    EXPECT_THROW(h.assets.AddTemplate(R"({"name": "Mute", "components": [
        {"type": "AudioSource", "clip": "NoSuchSound"}]})"),
                 AssetError);
    log::SetQuiet(false);
}

}  // namespace
}  // namespace kal::test
