// OpenAL Soft behind AudioSource: a device (system, loopback or none), a buffer per clip and a
// source ("voice") per playing AudioSource.
//
// Sections: device · voices · module
#include "engine/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kal {

namespace {
AudioModule* current = nullptr;
// Pitch is clamped to what OpenAL accepts; 0 would be an error there.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8.0f;
}  // namespace

struct AudioModule::Impl {
    AudioModuleDesc desc;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    float master = 1;
    struct Voice {
        ALuint source = 0;
        Ref<AudioSource> owner;
    };
    std::vector<Voice> voices;  // index = AudioSource::voice
    std::map<uint64_t, std::pair<ClipPtr, ALuint>> buffers;
    std::vector<Ref<AudioSource>> playing;

    bool OpenSystem();
    bool OpenLoopback();
    void Close();
    ALuint Buffer(const ClipPtr& clip);
    int FreeVoice(AudioSource* owner);
    void Apply(AudioSource* s, Voice& v) const;
};

// ---- device -------------------------------------------------------------------------------------

bool AudioModule::Impl::OpenSystem() {
    device = alcOpenDevice(nullptr);
    if (!device) return false;
    context = alcCreateContext(device, nullptr);
    return context && alcMakeContextCurrent(context);
}

bool AudioModule::Impl::OpenLoopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !renderSamples) return false;
    device = open(nullptr);
    if (!device) return false;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_MONO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            desc.loopbackRate,
                            0};
    context = alcCreateContext(device, attrs);
    loopback = true;
    return context && alcMakeContextCurrent(context);
}

void AudioModule::Impl::Close() {
    if (context) {
        for (Voice& v : voices) alDeleteSources(1, &v.source);
        for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.second);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    voices.clear();
    buffers.clear();
    context = nullptr;
    device = nullptr;
}

// ---- voices -------------------------------------------------------------------------------------

ALuint AudioModule::Impl::Buffer(const ClipPtr& clip) {
    auto it = buffers.find(clip->Id());
    if (it != buffers.end()) return it->second.second;
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    buffers[clip->Id()] = {clip, b};
    return b;
}

int AudioModule::Impl::FreeVoice(AudioSource* owner) {
    for (size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].owner) {
            voices[i].owner = owner;
            return static_cast<int>(i);
        }
    Voice v;
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) return -1;  // out of sources: this one stays silent
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    v.owner = owner;
    voices.push_back(v);
    return static_cast<int>(voices.size() - 1);
}

void AudioModule::Impl::Apply(AudioSource* s, Voice& v) const {
    alSourcef(v.source, AL_GAIN, std::clamp(s->volume, 0.0f, 1.0f) * master);
    const float pitch = std::isfinite(s->pitch) ? s->pitch : 1.0f;
    alSourcef(v.source, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
    alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
}

// ---- module -------------------------------------------------------------------------------------

AudioModule::AudioModule(const AudioModuleDesc& desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = desc;
    using D = AudioModuleDesc::Device;
    // OpenAL Soft writes its own errors to the terminal; the one line below says it all.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (desc.device == D::System && !impl_->OpenSystem()) {
        impl_->Close();
        log::Info("audio: no sound device opened; the game goes on without sound");
    } else if (desc.device == D::Loopback && !impl_->OpenLoopback()) {
        impl_->Close();
        log::Warn("audio: OpenAL's loopback device is not available");
    }
    if (impl_->context) alDistanceModel(AL_NONE);
    current = this;
}

AudioModule::~AudioModule() {
    for (const Ref<AudioSource>& s : impl_->playing)
        if (AudioSource* src = s.Get()) src->voice = -1;
    impl_->Close();
    if (current == this) current = nullptr;
}

AudioModule* AudioModule::Current() { return current; }
bool AudioModule::HasDevice() const { return impl_->context != nullptr; }
float AudioModule::MasterVolume() const { return impl_->master; }
void AudioModule::SetMasterVolume(float v) { impl_->master = std::clamp(v, 0.0f, 1.0f); }

void AudioModule::SourcePlay(AudioSource* s) {
    Impl& m = *impl_;
    if (std::none_of(m.playing.begin(), m.playing.end(), [s](const Ref<AudioSource>& r) { return r.Get() == s; }))
        m.playing.emplace_back(s);
    if (!m.context || !s->clip) return;
    if (s->voice < 0) s->voice = m.FreeVoice(s);
    if (s->voice < 0) return;
    Impl::Voice& v = m.voices[static_cast<size_t>(s->voice)];
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(m.Buffer(s->clip.clip)));
    m.Apply(s, v);
    alSourcePlay(v.source);
}

void AudioModule::SourceStop(AudioSource* s) {
    Impl& m = *impl_;
    if (s->voice >= 0 && static_cast<size_t>(s->voice) < m.voices.size()) {
        Impl::Voice& v = m.voices[static_cast<size_t>(s->voice)];
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.owner.Reset();
    }
    s->voice = -1;
    std::erase_if(m.playing, [s](const Ref<AudioSource>& r) { return !r || r.Get() == s; });
}

void AudioModule::SourceGone(AudioSource* s) { SourceStop(s); }

// Runs at the end of every frame: fields changed by the game reach the voices, finished
// one-shots report IsPlaying false. Real time, so a paused game's sounds still end.
void AudioModule::EndFrame() {
    Impl& m = *impl_;
    std::erase_if(m.playing, [](const Ref<AudioSource>& r) { return !r; });
    for (const Ref<AudioSource>& ref : std::vector<Ref<AudioSource>>(m.playing)) {
        AudioSource* s = ref.Get();
        if (!s) continue;
        if (!m.context || s->voice < 0) {
            s->AdvanceSilent(Time::unscaledDeltaTime * std::max(0.0f, s->pitch));
            if (!s->IsPlaying()) SourceStop(s);
            continue;
        }
        Impl::Voice& v = m.voices[static_cast<size_t>(s->voice)];
        m.Apply(s, v);
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        ALfloat offset = 0;
        alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
        s->SetPlaybackTime(offset);
        if (state == AL_STOPPED) {
            SourceStop(s);
            s->MarkStopped();
        }
    }
}

std::vector<float> AudioModule::RenderLoopback(int frames) {
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)), 0.0f);
    Impl& m = *impl_;
    if (!m.loopback || !m.context || frames <= 0) return out;
    m.renderSamples(m.device, out.data(), frames);
    return out;
}

}  // namespace kal
