// Ogg Vorbis clips (decoded once and streamed), every sound checked at start, spatial sources,
// the pause, the master volume and one-shots, on OpenAL's loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/Harness.h"

namespace kal::test {
namespace {

// Decodes sound clips and measures the audio they produce. The clip tests read files from the
// default assets folder, parse them and judge the samples, the length or the error text. The
// SpaceTest cases share one harness, one audio module and one synthesized tone; they change
// sources, call h.Step() so that the module sees the change, then render the mix into memory and
// compare its loudness. Audio time advances there only by the frames rendered, so the checks need
// no waiting. StreamWorker instead runs against the system device and the real clock.
constexpr int kRate = 44100;

// A file that cannot be opened gives an empty buffer, not an exception, so a wrong name shows up
// as a parse error in the calling test.
std::shared_ptr<std::vector<uint8_t>> FileBytes(const std::string& name) {
    std::ifstream in(std::filesystem::path(Assets::DefaultDir()) / "sounds" / name, std::ios::binary);
    return std::make_shared<std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
}

// Silence and an empty buffer both give 0; the empty case is split off because it would divide by
// zero.
double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(OggClips, ShortOnesAreDecodedOnceAndLongOnesStreamed) {
    std::string error;
    ClipPtr click = ParseOgg(FileBytes("UiClick.ogg"), "UiClick", error);
    ASSERT_TRUE(click) << error;
    EXPECT_FALSE(click->Streamed());
    EXPECT_EQ(click->sampleRate, 22050);
    EXPECT_EQ(click->channels, 1);
    // At 22050 Hz, 0.05 s is about 1102 frames, and the tolerance of 0.002 s allows some 44 frames
    // either way.
    EXPECT_NEAR(click->Duration(), 0.05, 0.002);
    // One sample per frame holds because the clip is mono.
    EXPECT_EQ(click->samples.size(), size_t(click->Frames()));

    ClipPtr day = ParseOgg(FileBytes("AmbientDay.ogg"), "AmbientDay", error);
    ASSERT_TRUE(day) << error;
    EXPECT_TRUE(day->Streamed());
    EXPECT_TRUE(day->samples.empty()) << "a streamed clip keeps only its compressed file";
    EXPECT_NEAR(day->Duration(), 40, 0.01);
}

TEST(OggClips, BrokenTooLargeOrTooLongFilesAreErrorsNotCrashes) {
    const auto good = FileBytes("DoorOpen.ogg");
    // The cases below cut at 200 bytes, edit bytes up to 59 and cap the size at 500, so the good
    // file has to be clearly longer than all of that.
    ASSERT_GT(good->size(), 1000u);
    // n must not exceed the size of the good file, or the end iterator would lie past its buffer.
    auto cut = [&](size_t n) { return std::make_shared<std::vector<uint8_t>>(good->begin(), good->begin() + n); };
    auto noise = std::make_shared<std::vector<uint8_t>>(4000);
    // The product is shifted before it is narrowed to a byte, giving the same noise on each run:
    // 0, then 7919 >> 3 = 989, which narrows to 221, and so on.
    for (size_t i = 0; i < noise->size(); ++i) (*noise)[i] = uint8_t(i * 7919 >> 3);
    auto headerless = std::make_shared<std::vector<uint8_t>>(*good);
    // XOR with a nonzero mask changes each of the 32 bytes, whatever it held before.
    for (size_t i = 28; i < 60; ++i) (*headerless)[i] ^= 0x5A;  // inside the identification header
    ClipLimits tiny;
    tiny.maxFileBytes = 500;
    ClipLimits brief;
    // The door sound lasts about a second, so half a second refuses it for its length alone.
    brief.maxSeconds = 0.5;
    const struct {
        const char* what;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        ClipLimits limits;
        const char* says;
    } cases[] = {
        {"empty", std::make_shared<std::vector<uint8_t>>(), {}, "empty"},
        {"not Ogg at all", noise, {}, "Ogg Vorbis"},
        {"cut inside the headers", cut(200), {}, ""},
        {"a broken identification header", headerless, {}, ""},
        {"larger than the cap", good, tiny, "too large"},
        {"longer than the cap", good, brief, "too long"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps the message of an earlier case from satisfying the
        // checks of a later one.
        std::string error;
        EXPECT_FALSE(ParseOgg(c.bytes, "x", error, c.limits)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Damage past the headers: the decoder skips what it cannot read and never runs past the
    // length the stream promised.
    auto damaged = std::make_shared<std::vector<uint8_t>>(*good);
    // With more than 1000 bytes in the file, half plus 300 stays inside the buffer: for 1001 bytes
    // the loop covers 500 to 799.
    for (size_t i = damaged->size() / 2; i < damaged->size() / 2 + 300; ++i) (*damaged)[i] = 0;
    std::string error;
    ClipPtr c = ParseOgg(damaged, "x", error);
    // Refusing the damaged file and decoding part of it are both accepted; only a clip longer than
    // expected fails.
    if (c) {
        // 22050 frames are one second at 22050 Hz, with one frame of slack.
        EXPECT_LE(c->Frames(), 22050 + 1);
    }
    // Multiplying first matters in integer arithmetic, since 2 / 3 alone would be 0 and cut
    // everything away.
    ClipPtr truncated = ParseOgg(cut(good->size() * 2 / 3), "x", error);
    if (truncated) {
        EXPECT_LT(truncated->Duration(), 1.0);
    }
}

// Every sound that loops ends where it starts: the jump across the join is no bigger than the
// usual step between neighbouring samples of that sound.
// An odd-sized last chunk whose pad byte is missing once made the chunk walk step past the end
// of the file and read on beyond it.
TEST(WavClips, AnOddLastChunkWithoutItsPadByteEndsTheWalk) {
    // The array is 47 bytes long: 12 of file header, 24 of format chunk, 8 of data header and 3 of
    // data. Rounding the odd chunk up to an even size would put the next chunk at 48, already past
    // the end.
    const uint8_t bytes[] = {'R', 'I', 'F', 'F', 0,   0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                             16,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,
                             2,   0,   16,  0,   'd', 'a', 't', 'a', 3,    0,    0,   0,   1,    2,    3};
    std::string error;
    ClipPtr c = ParseWav(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)), "odd", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->samples.size(), 1u) << "one whole 16-bit sample of the three bytes";
    // Here the data chunk comes without a format chunk, so nothing says how to read its bytes and
    // the file must be refused.
    const uint8_t noFormat[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 13,
                                0,   0,   0,   1,   2, 3, 4, 5, 6,   7,   8,   9,   10,  11,  12,  13};
    EXPECT_FALSE(ParseWav(std::vector<uint8_t>(std::begin(noFormat), std::end(noFormat)), "odd", error));
}

TEST(OggClips, LoopingSoundsJoinWithoutAClick) {
    for (const char* name : {"AmbientDay", "AmbientNight", "MusicBox", "TyreSqueal", "AdvertJingle"}) {
        std::string error;
        ClipLimits whole;
        // Set far above the length of these clips so that they are decoded into memory. A streamed
        // clip keeps no samples, and front() and back() below need at least one.
        whole.streamAbove = 1000;
        ClipPtr c = ParseOgg(FileBytes(std::string(name) + ".ogg"), name, error, whole);
        ASSERT_TRUE(c) << name << ": " << error;
        const auto& s = c->samples;
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        // Finds the step that 99.9% of the others do not exceed, without a full sort. With 100000
        // steps the index is 99900, so at most 99 are larger and a few sharp transients do not set
        // the limit. The index stays below the size as long as there is one step.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        const int usual = steps[steps.size() * 999 / 1000];
        // The extra 40 units, about 0.1% of full scale, leave room for a sound whose usual step is
        // close to zero.
        EXPECT_LE(std::abs(s.front() - s.back()), usual + 40) << name;
    }
}

// The floor of 1e-9 turns silence into -180 dB instead of minus infinity. Half of full scale comes
// out at about -6 dB.
double Db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

// The palette the city is heard with: every clip there, none clipping, the levels where the mix
// wants them (quiet beds under everything, steps under the interface, the crash the loudest).
TEST(OggClips, ThePaletteIsCompleteUnclippedAndBalanced) {
    const struct {
        const char* name;
        double peakLo, peakHi;  // dBFS
    } palette[] = {
        {"UiClick", -16, -8},        {"UiBack", -16, -8},        {"DoorOpen", -14, -6},    {"DoorClose", -14, -6},
        {"StepPavement1", -24, -14}, {"StepAsphalt2", -24, -14}, {"StepGrass3", -26, -16}, {"TyreSqueal", -14, -4},
        {"CrashThud", -6, -2},       {"DeliveryChime", -12, -6}, {"TourSuccess", -12, -6}, {"TourFailure", -13, -7},
        {"Purchase", -12, -6},       {"AdvertJingle", -15, -9},  {"MusicBox", -15, -9},    {"AmbientDay", -20, -10},
        {"AmbientNight", -28, -18},
    };
    for (const auto& p : palette) {
        std::string error;
        ClipLimits whole;
        whole.streamAbove = 1000;
        ClipPtr c = ParseOgg(FileBytes(std::string(p.name) + ".ogg"), p.name, error, whole);
        ASSERT_TRUE(c) << p.name << ": " << error;
        int peak = 0;
        double sum = 0;
        for (int16_t v : c->samples) {
            // Widening to int first lets the lowest 16-bit value, -32768, have a positive
            // counterpart.
            peak = std::max(peak, std::abs(int(v)));
            sum += double(v) * v;
        }
        EXPECT_LT(peak, 32000) << p.name << " clips";
        // A peak of 16384 is 0.5 of full scale, about -6 dB: too loud for UiClick, whose upper
        // bound is -8, but within the range of CrashThud.
        EXPECT_GE(Db(peak / 32767.0), p.peakLo) << p.name;
        EXPECT_LE(Db(peak / 32767.0), p.peakHi) << p.name;
        // True only for names that begin with the word, because rfind may match at position 0 and
        // nowhere later. Beds are also judged by RMS, since a single peak says little about how
        // loud a steady sound seems.
        if (std::string(p.name).rfind("Ambient", 0) == 0) {
            const double rms = std::sqrt(sum / double(c->samples.size())) / 32767.0;
            EXPECT_LT(Db(rms), -25) << p.name << " sits under everything";
            EXPECT_GT(Db(rms), -42) << p.name << " is still heard";
        }
    }
}

TEST(OggClips, EveryShippedSoundLoadsAtStartAndABrokenOneIsNamed) {
    std::string error;
    EXPECT_TRUE(LoadAllClips(Assets::DefaultDir(), error)) << error;

    // The checks up to the matching SetQuiet(false) are EXPECTs, which carry on after a failure,
    // so logging is switched back on even then.
    log::SetQuiet(true);
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "sounds");
    std::filesystem::copy_file(std::filesystem::path(Assets::DefaultDir()) / "sounds" / "UiClick.ogg",
                               dir.Path() / "sounds" / "Good.ogg");
    EXPECT_TRUE(LoadAllClips(dir.Str(), error)) << error;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader runs.
    std::ofstream(dir.Path() / "sounds" / "Broken.ogg") << "OggS but not really a stream";
    error.clear();
    EXPECT_FALSE(LoadAllClips(dir.Str(), error));
    EXPECT_NE(error.find("Broken.ogg"), std::string::npos) << error;
    // With the broken file gone, the next failure can come only from the clash of names.
    std::filesystem::remove(dir.Path() / "sounds" / "Broken.ogg");
    // The extension is not part of a sound's name, so Good.ogg and Good.json both claim "Good".
    std::ofstream(dir.Path() / "sounds" / "Good.json") << R"({"layers": [{"wave": "sine"}]})";
    error.clear();
    EXPECT_FALSE(LoadAllClips(dir.Str(), error)) << "two files naming one sound";
    EXPECT_NE(error.find("Good"), std::string::npos) << error;
    log::SetQuiet(false);
}

// Sources here are heard through a device that renders on request, so loudness can be compared
// exactly between steps. Members are destroyed in reverse order, the module before the harness,
// which is why TearDown takes the module out of the world first.
class SpaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioModuleDesc desc;
        desc.device = AudioModuleDesc::Device::Loopback;
        desc.loopbackRate = kRate;
        audio = std::make_unique<AudioModule>(desc);
        // Skipping returns from SetUp and the test body does not run, but TearDown still does;
        // RemoveModule is then called for a module that was not added.
        if (!audio->HasDevice()) GTEST_SKIP() << "OpenAL's loopback device is not available";
        h.world.AddModule(audio.get());
        RegisterAudioComponents();
        std::string error;
        // 300 Hz for one second is a whole number of cycles, so the loop joins at the same phase
        // and the level stays steady.
        Json tone = {{"sampleRate", 22050},
                     {"duration", 1.0},
                     {"loop", true},
                     {"layers", Json::array({{{"wave", "sine"}, {"frequency", 300}, {"gain", 0.5}}})}};
        hum = SynthesizeClip(tone, "hum", error);
        ASSERT_TRUE(hum) << error;
    }
    void TearDown() override {
        // The time scale is global, so a test that ended while paused would hold the sounds of the
        // tests after it.
        Time::timeScale = 1;
        // Sources go while their module is still part of the world, and the module leaves
        // afterwards.
        h.world.DestroyAll();
        h.world.RemoveModule(audio.get());
    }
    // Returns a source that is set up but not yet playing. The world owns its object. The
    // distances 2 and 40 are what the expected ratios in the distance test are worked out from.
    AudioSource* Speaker(const Vec3& at, bool spatial) {
        GameObject* go = h.world.CreateObject("Speaker");
        go->transform.SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        s->SetClip(hum);
        s->loop = true;
        s->spatial = spatial;
        s->minDistance = 2;
        s->maxDistance = 40;
        return s;
    }
    // The mix a little after the frame's changes, past OpenAL's short fades.
    double Heard(double seconds = 0.25) {
        h.Step();
        // This result is thrown away: 2048 frames are about 46 ms, during which the previous level
        // may still be fading.
        audio->RenderLoopback(2048);
        // A quarter of a second holds 75 cycles of the 300 Hz tone, so the RMS does not depend on
        // the phase at which it starts.
        return Rms(audio->RenderLoopback(int(seconds * kRate)));
    }

    Harness h;
    std::unique_ptr<AudioModule> audio;
    ClipPtr hum;
};

TEST_F(SpaceTest, ASpatialSourceFadesWithDistanceFromTheListener) {
    AudioSource* s = Speaker(Vec3(0, 0, 2), true);
    s->Play();
    // The source stands exactly at minDistance, so this is the full level by which the later
    // readings are divided.
    const double near = Heard();
    ASSERT_GT(near, 0.1);
    // Ratios follow minDistance / distance: 2 / 8 = 0.25, and (6, 0, -8) is 10 away, giving 2 / 10
    // = 0.2. At 36 the inverse distance is multiplied by a fade factor of 0.4, about 0.022 in all.
    const struct {
        Vec3 at;
        double ratio;
    } cases[] = {
        {{0, 0, 1}, 1.0},              // inside minDistance: full
        {{0, 0, 8}, 0.25},             // inverse distance
        {{6, 0, -8}, 0.2},             // any direction
        {{0, 0, 36}, 2.0 / 36 * 0.4},  // in the fade before maxDistance
        {{0, 0, 45}, 0.0},             // beyond it: silent
    };
    for (const auto& c : cases) {
        s->transform->SetPosition(c.at);
        EXPECT_NEAR(Heard() / near, c.ratio, 0.02) << c.at.x << " " << c.at.z;
    }
    // The listener moving is the same as the source moving.
    s->transform->SetPosition(Vec3(100, 0, 8));
    // Source and listener are again 8 apart, so the ratio must match the earlier 0.25 although
    // both are far from the origin.
    audio->SetListener(Vec3(100, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_NEAR(Heard() / near, 0.25, 0.02);
    // A plain source is heard at the listener wherever it is.
    AudioSource* plain = Speaker(Vec3(900, 0, 900), false);
    // Heard() measures the whole mix, so the first source has to be silent before the plain one is
    // compared with the full level.
    s->Stop();
    plain->Play();
    EXPECT_NEAR(Heard() / near, 1.0, 0.02);
}

TEST_F(SpaceTest, PauseHoldsWorldSoundsButNotTheInterface) {
    AudioSource* world = Speaker(Vec3(0), false);
    world->Play();
    ASSERT_GT(Heard(), 0.1);
    Time::timeScale = 0;
    EXPECT_LT(Heard(), 1e-4) << "paused";
    EXPECT_TRUE(world->IsPlaying()) << "held, not stopped";
    AudioSource* ui = Speaker(Vec3(0), false);
    ui->ui = true;
    ui->Play();
    EXPECT_GT(Heard(), 0.1) << "the interface sounds during a pause";
    // Stopped so that the next silent reading is about the late source alone.
    ui->Stop();
    AudioSource* late = Speaker(Vec3(0), false);
    late->Play();  // started while paused: waits
    EXPECT_LT(Heard(), 1e-4);
    Time::timeScale = 1;
    EXPECT_GT(Heard(), 0.1) << "both go on after the pause";
}

TEST_F(SpaceTest, TheMasterVolumeScalesEverythingAtOnce) {
    Speaker(Vec3(0), false)->Play();
    const double full = Heard();
    audio->SetMasterVolume(0.5f);
    EXPECT_NEAR(Heard() / full, 0.5, 0.02);
    // The tone lasts a second and Heard() renders about 0.3 s, so the one-shot would still be
    // sounding if the master volume did not reach it.
    audio->PlayOneShot(hum, {});
    audio->SetMasterVolume(0);
    EXPECT_LT(Heard(), 1e-5) << "sources and one-shots alike";
    audio->SetMasterVolume(1);
}

TEST_F(SpaceTest, OneShotsPlayOnceAndAreCapped) {
    std::string error;
    ClipPtr click = ParseOgg(FileBytes("UiClick.ogg"), "UiClick", error);
    ASSERT_TRUE(click) << error;
    audio->PlayOneShot(click, {});
    h.Step();
    // A twentieth of a second is 2205 frames, about the whole length of the click.
    EXPECT_GT(Rms(audio->RenderLoopback(kRate / 20)), 0.01);
    // Another 0.1 s carries the device past the end of the click; the Step after it gives the
    // module a frame in which to take the voice back.
    audio->RenderLoopback(kRate / 10);
    h.Step();
    EXPECT_EQ(audio->OneShotsPlaying(), 0) << "a finished one-shot gives its voice back";
    // No audio is rendered between the starts, so none of the tones can finish and the count shows
    // the cap itself. This needs kMaxOneShots to be no more than 40.
    for (int i = 0; i < 40; ++i) audio->PlayOneShot(hum, {.volume = 0.01f});
    EXPECT_EQ(audio->OneShotsPlaying(), AudioModule::kMaxOneShots) << "the oldest give way";
    audio->PlayOneShot(hum, {.spatial = true, .position = Vec3(0, 0, 100)});
    EXPECT_EQ(audio->OneShotsPlaying(), AudioModule::kMaxOneShots);
}

TEST_F(SpaceTest, AStreamedClipPlaysLoopsAndStops) {
    std::string error;
    ClipLimits stream;
    stream.streamAbove = 0.1;  // DoorOpen is a second long: stream it
    ClipPtr door = ParseOgg(FileBytes("DoorOpen.ogg"), "DoorOpen", error, stream);
    ASSERT_TRUE(door && door->Streamed()) << error;
    AudioSource* s = Speaker(Vec3(0), false);
    // Replaces the tone and the looping that Speaker set.
    s->SetClip(door);
    s->loop = false;
    s->Play();
    h.Step();
    EXPECT_GT(Rms(audio->RenderLoopback(kRate)), 0.01);
    // Together with the second above, 1.5 s have been rendered, well past the end of a one-second
    // clip.
    audio->RenderLoopback(kRate / 2);
    h.Step();
    EXPECT_FALSE(s->IsPlaying()) << "a stream that reached its end stops";
    EXPECT_LT(Rms(audio->RenderLoopback(4096)), 1e-5);

    // Looping on: three seconds of a one-second clip stay loud the whole way.
    s->loop = true;
    s->Play();
    h.Step();
    for (int second = 0; second < 3; ++second) {
        h.Step();
        // A stream that did not go back to its beginning would be silent from the second pass on.
        EXPECT_GT(Rms(audio->RenderLoopback(kRate)), 0.01) << "second " << second;
    }
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    h.Step();
    // Discarded, so that a short fade after Stop is not counted as sound.
    audio->RenderLoopback(2048);
    EXPECT_LT(Rms(audio->RenderLoopback(4096)), 1e-5);
}

// On a device that plays in real time (OpenAL's null output, as the tests' environment selects),
// the worker thread feeds streams while the frame thread starts, changes and stops them.
TEST(StreamWorker, FeedsStreamsWhileTheFrameThreadPlaysAndStopsThem) {
    Harness h;
    AudioModuleDesc desc;
    desc.device = AudioModuleDesc::Device::System;
    AudioModule audio(desc);
    if (!audio.HasDevice()) GTEST_SKIP() << "no OpenAL device, not even the null one";
    h.world.AddModule(&audio);
    RegisterAudioComponents();
    std::string error;
    ClipLimits stream;
    stream.streamAbove = 0.1;
    ClipPtr door = ParseOgg(FileBytes("DoorOpen.ogg"), "DoorOpen", error, stream);
    ASSERT_TRUE(door && door->Streamed()) << error;
    std::vector<AudioSource*> sources;
    // Six sources share one clip at different positions. Even ones loop and odd ones play once, so
    // both the end of a stream and its wrap-around occur during the run.
    for (int i = 0; i < 6; ++i) {
        auto* s = h.world.CreateObject("S")->AddComponent<AudioSource>();
        s->SetClip(door);
        s->loop = i % 2 == 0;
        s->Play();
        sources.push_back(s);
    }
    // Longer than the one-second clip, and the pitch below never drops under 1, so a looping
    // source passes its end at least once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int frame = 0;
    while (std::chrono::steady_clock::now() < until) {
        // The pitch cycles through 1.5, 2.0 and 1.0 from frame to frame.
        for (AudioSource* s : sources) s->pitch = 1.0f + 0.5f * float((frame + 1) % 3);
        // Frames 5, 25, 45 and so on start this non-looping source again, whether or not its last
        // run has ended.
        if (frame % 20 == 5) sources[1]->Play();
        h.Step();
        ++frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(sources[0]->IsPlaying()) << "a looping stream goes on past its end";
    for (AudioSource* s : sources) s->Stop();
    h.Step();
    h.world.DestroyAll();
    h.world.RemoveModule(&audio);
}

TEST(Attenuation, IsFullNearFallsAsInverseDistanceAndFadesToNothing) {
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(0, 2, 40), 1);
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(2, 2, 40), 1);
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(4, 2, 40), 0.5f);
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(40, 2, 40), 0);
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(1e9f, 2, 40), 0);
    float last = 1;
    // The steepest fall is at distance 2, where 2 / d drops by 0.5 per unit, or 0.005 per step of
    // 0.01; the limit of 0.006 sits just above. Running on to 41 carries the check across the
    // cut-off at 40.
    for (float d = 2; d < 41; d += 0.01f) {
        const float g = AudioModule::Attenuation(d, 2, 40);
        EXPECT_LE(g, last + 1e-6f) << d;
        EXPECT_LE(last - g, 0.006f) << "no step at " << d;
        last = g;
    }
    // NaN compares false with everything, so the outcome depends on how the range checks are
    // written. The rule kept here is full volume, so no NaN gain reaches the mix.
    EXPECT_FLOAT_EQ(AudioModule::Attenuation(std::nanf(""), 2, 40), 1);
}

}  // namespace
}  // namespace kal::test
