// OpenAL Soft behind AudioSource: a device (system, loopback or none), a buffer per decoded clip,
// a source ("voice") per playing AudioSource or one-shot, and queued buffers for streamed clips.
//
// Sections: state · device · streams · voices · module · frame
#include "engine/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OggDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kal {

// ---- state ----------------------------------------------------------------------------------

namespace {
AudioModule* current = nullptr;
// Pitch is clamped to what OpenAL accepts; 0 would be an error there.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8.0f;
// A stream keeps this many buffers of this many frames queued: about a second at 22 kHz, enough
// for the worker's 15 ms rounds even at pitch 4.
constexpr int kStreamBuffers = 4;
constexpr int kStreamChunk = 8192;
constexpr int kLoopbackSlice = 1024;
// A sound cut in the middle of a wave clicks: a stop or a pause first takes the gain to 0 (OpenAL
// Soft ramps gain changes over a few milliseconds) and stops the voice this much later.
constexpr double kFadeOut = 0.03;

// The values one voice plays with, whoever owns it.
struct Params {
    float volume = 1, pitch = 1;
    bool loop = false, spatial = false, ui = false;
    Vec3 position{0};
    float minDistance = 2, maxDistance = 40;
};

Params FromSource(const AudioSource& s) {
    Params p;
    p.volume = s.volume;
    p.pitch = s.pitch;
    p.loop = s.loop;
    p.spatial = s.spatial;
    p.ui = s.ui;
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    if (s.spatial && s.transform) p.position = s.transform->Position();
    return p;
}

Params FromShot(const OneShot& o) {
    Params p;
    p.volume = o.volume;
    p.pitch = o.pitch;
    p.spatial = o.spatial;
    p.ui = o.ui;
    p.position = o.position;
    p.minDistance = o.minDistance;
    p.maxDistance = o.maxDistance;
    return p;
}

bool GamePaused() { return Time::timeScale <= 0; }
}  // namespace

// A streamed clip being played by one voice. The worker thread and the frame thread both touch
// it, always under its mutex.
struct Stream {
    std::mutex mutex;
    ALuint source = 0;
    ALuint buffers[kStreamBuffers] = {};
    OggDecoder decoder;
    std::string name;
    int channels = 1, rate = 22050;
    bool loop = false;
    bool ended = false;  // the decoder gave its last sample (never, for a loop)
    bool active = true;  // false once the voice let go
    bool reported = false;
    std::vector<int16_t> scratch;
};

struct AudioModule::Impl {
    AudioModuleDesc desc;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    float master = 1;
    Vec3 listenerPos{0};
    Quat listenerRot{1, 0, 0, 0};
    std::function<bool(Vec3&, Quat&)> listenerProvider;

    struct Voice {
        ALuint source = 0;
        bool busy = false;
        Ref<AudioSource> owner;  // null for a one-shot
        bool oneShot = false;
        uint64_t order = 0;
        Params shot;
        std::shared_ptr<Stream> stream;
        bool held = false;      // held by the game's pause (gain 0)
        bool alPaused = false;  // and paused in OpenAL, once the fade is over
        double holdAt = 0;
        bool retiring = false;  // let go of, fading out before it stops
        double retireAt = 0;
        // The values OpenAL has, so that unchanged ones are not sent again.
        float gain = -1, pitch = -1;
        Vec3 pos{1e30f};
        int looping = -1;
    };
    std::vector<Voice> voices;  // index = AudioSource::voice
    std::map<uint64_t, std::pair<ClipPtr, ALuint>> buffers;
    std::vector<Ref<AudioSource>> playing;
    uint64_t nextOrder = 1;

    std::mutex streamsMutex;
    std::vector<std::shared_ptr<Stream>> streams;
    std::thread worker;
    std::mutex workerMutex;
    std::condition_variable workerWake;
    bool workerQuit = false;
    bool pumpOnFrame = false;

    bool OpenSystem();
    bool OpenLoopback();
    void Close();
    void StartWorker();
    void StopWorker();
    void PumpAll();
    static void Pump(Stream& s);
    static bool Fill(Stream& s, ALuint buffer);
    void StartStream(Voice& v, const ClipPtr& clip, bool loop);
    void EndStream(Voice& v);

    ALuint Buffer(const ClipPtr& clip);
    int TakeVoice();
    void Start(Voice& v, const ClipPtr& clip, const Params& p);
    void Release(Voice& v, bool fade = true);
    void Stop(Voice& v);
    void Apply(Voice& v, const Params& p);
    bool Finished(Voice& v);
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
    StopWorker();
    if (context) {
        for (Voice& v : voices) {
            if (v.stream) EndStream(v);
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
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

// ---- streams --------------------------------------------------------------------------------

void AudioModule::Impl::StartWorker() {
#ifdef __EMSCRIPTEN__
    return;
#endif
    try {
        worker = std::thread([this] {
            std::unique_lock lock(workerMutex);
            while (!workerQuit) {
                lock.unlock();
                PumpAll();
                lock.lock();
                workerWake.wait_for(lock, std::chrono::milliseconds(15), [this] { return workerQuit; });
            }
        });
    } catch (const std::system_error&) {
        log::Warn("audio: no thread for streaming; streams are fed once a frame");
    }
}

void AudioModule::Impl::StopWorker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard lock(workerMutex);
        workerQuit = true;
    }
    workerWake.notify_all();
    worker.join();
}

void AudioModule::Impl::PumpAll() {
    std::vector<std::shared_ptr<Stream>> now;
    {
        std::lock_guard lock(streamsMutex);
        now = streams;
    }
    for (const auto& s : now) Pump(*s);
}

// Decodes the next chunk into `buffer`; false when there was nothing left to decode.
bool AudioModule::Impl::Fill(Stream& s, ALuint buffer) {
    if (s.ended) return false;
    s.scratch.resize(size_t(kStreamChunk) * size_t(s.channels));
    int done = 0;
    int rewinds = 0;
    while (done < kStreamChunk) {
        std::string error;
        const int got = s.decoder.Read(s.scratch.data() + done * s.channels, kStreamChunk - done, error);
        if (got < 0) {
            if (!s.reported) log::Warn("audio: " + s.name + ": " + error + "; the sound stops there");
            s.reported = true;
            s.ended = true;
            break;
        }
        if (got > 0) {
            done += got;
            continue;
        }
        // The end: a loop goes on from the first sample in the same buffer, so it joins seamlessly.
        if (!s.loop || ++rewinds > 2 || !s.decoder.Rewind()) {
            s.ended = true;
            break;
        }
    }
    if (done == 0) return false;
    alBufferData(buffer, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.scratch.data(),
                 static_cast<ALsizei>(done * s.channels * int(sizeof(int16_t))), s.rate);
    return true;
}

void AudioModule::Impl::Pump(Stream& s) {
    std::lock_guard lock(s.mutex);
    if (!s.active) return;
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(s.source, 1, &b);
        if (Fill(s, b)) alSourceQueueBuffers(s.source, 1, &b);
    }
    // An underrun stops the source with buffers still to play: carry on from there.
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0 && processed > 0) alSourcePlay(s.source);
}

void AudioModule::Impl::StartStream(Voice& v, const ClipPtr& clip, bool loop) {
    auto s = std::make_shared<Stream>();
    std::string error;
    if (!s->decoder.Open(clip->encoded, error)) {
        log::Warn("audio: " + clip->name + ": " + error);
        return;
    }
    s->source = v.source;
    s->name = clip->name;
    s->channels = clip->channels;
    s->rate = clip->sampleRate;
    s->loop = loop;
    alSourcei(v.source, AL_BUFFER, 0);
    alSourcei(v.source, AL_LOOPING, AL_FALSE);  // the decoder loops, so the join has no gap
    alGenBuffers(kStreamBuffers, s->buffers);
    {
        std::lock_guard lock(s->mutex);
        for (ALuint b : s->buffers)
            if (Fill(*s, b)) alSourceQueueBuffers(v.source, 1, &b);
    }
    v.stream = s;
    v.looping = 0;
    std::lock_guard lock(streamsMutex);
    streams.push_back(std::move(s));
}

void AudioModule::Impl::EndStream(Voice& v) {
    std::shared_ptr<Stream> s = std::move(v.stream);
    if (!s) return;
    {
        std::lock_guard lock(streamsMutex);
        std::erase(streams, s);
    }
    std::lock_guard lock(s->mutex);
    s->active = false;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteBuffers(kStreamBuffers, s->buffers);
}

// ---- voices ---------------------------------------------------------------------------------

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

int AudioModule::Impl::TakeVoice() {
    for (size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].busy) {
            voices[i].busy = true;
            return static_cast<int>(i);
        }
    Voice v;
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) return -1;  // out of sources: this one stays silent
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    v.busy = true;
    voices.push_back(std::move(v));
    return static_cast<int>(voices.size() - 1);
}

void AudioModule::Impl::Start(Voice& v, const ClipPtr& clip, const Params& p) {
    if (v.stream) EndStream(v);
    alSourceStop(v.source);
    v.order = nextOrder++;
    v.gain = v.pitch = -1;
    v.pos = Vec3(1e30f);
    v.looping = -1;
    v.held = v.alPaused = false;
    if (clip->Streamed()) StartStream(v, clip, p.loop);
    else alSourcei(v.source, AL_BUFFER, static_cast<ALint>(Buffer(clip)));
    Apply(v, p);
    // Started during the pause, a world sound waits for the game to go on.
    if (GamePaused() && !p.ui) v.held = v.alPaused = true;
    else alSourcePlay(v.source);
}

void AudioModule::Impl::Release(Voice& v, bool fade) {
    ALint state = AL_STOPPED;
    if (fade) alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    v.owner.Reset();
    v.oneShot = false;
    if (fade && state == AL_PLAYING && v.gain > 1e-3f) {
        alSourcef(v.source, AL_GAIN, v.gain = 0);
        v.retiring = true;
        v.retireAt = Time::unscaledTime + kFadeOut;
        return;
    }
    Stop(v);
}

void AudioModule::Impl::Stop(Voice& v) {
    if (v.stream) EndStream(v);
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.busy = false;
    v.oneShot = false;
    v.retiring = false;
    v.owner.Reset();
    v.held = v.alPaused = false;
}

float AudioModule::Attenuation(float distance, float minDistance, float maxDistance) {
    const float lo = std::max(0.01f, minDistance);
    const float hi = std::max(lo * 1.01f, maxDistance);
    if (!(distance > lo)) return 1;
    if (distance >= hi) return 0;
    // Inverse distance, and a fade over the last quarter so that nothing cuts off audibly.
    const float fadeFrom = hi - 0.25f * (hi - lo);
    const float fade = distance > fadeFrom ? (hi - distance) / (hi - fadeFrom) : 1.0f;
    return lo / distance * fade;
}

void AudioModule::Impl::Apply(Voice& v, const Params& p) {
    // The game's pause holds world sounds where they are: faded to nothing, then paused.
    const bool hold = GamePaused() && !p.ui;
    float gain = std::isfinite(p.volume) && !hold ? std::clamp(p.volume, 0.0f, 1.0f) : 0.0f;
    Vec3 pos(0);
    if (p.spatial) {
        const Vec3 d = p.position - listenerPos;
        const float dist = glm::length(d);
        gain *= AudioModule::Attenuation(dist, p.minDistance, p.maxDistance);
        // Listener space (X right, Y up, Z forward) into OpenAL's (Z towards the listener).
        const Vec3 local = glm::inverse(listenerRot) * d;
        if (std::isfinite(dist) && dist > 1e-3f) pos = Vec3(local.x, local.y, -local.z);
    }
    if (std::abs(gain - v.gain) > 1e-4f) alSourcef(v.source, AL_GAIN, v.gain = gain);
    const float pitch = std::clamp(std::isfinite(p.pitch) ? p.pitch : 1.0f, kMinPitch, kMaxPitch);
    if (std::abs(pitch - v.pitch) > 1e-4f) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
    if (glm::length(pos - v.pos) > 1e-3f) {
        v.pos = pos;
        alSource3f(v.source, AL_POSITION, pos.x, pos.y, pos.z);
    }
    const int looping = p.loop && !v.stream ? 1 : 0;
    if (looping != v.looping) alSourcei(v.source, AL_LOOPING, (v.looping = looping) ? AL_TRUE : AL_FALSE);
    if (hold && !v.held) {
        v.held = true;
        v.holdAt = Time::unscaledTime + kFadeOut;
    }
    if (hold && !v.alPaused && Time::unscaledTime >= v.holdAt) {
        alSourcePause(v.source);
        v.alPaused = true;
    } else if (!hold && v.held) {
        if (v.alPaused) alSourcePlay(v.source);
        v.held = v.alPaused = false;
    }
}

bool AudioModule::Impl::Finished(Voice& v) {
    if (v.held) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    if (!v.stream) return true;
    std::lock_guard lock(v.stream->mutex);
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    return v.stream->ended && queued == processed;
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
    // Distance is ours (Attenuation), so that it is the same with and without a device; OpenAL
    // only pans by direction.
    if (impl_->context) alDistanceModel(AL_NONE);
    if (impl_->context && !impl_->loopback) impl_->StartWorker();
    // Where no thread can run (the browser build), streams are fed at the end of each frame.
    impl_->pumpOnFrame = impl_->context && !impl_->loopback && !impl_->worker.joinable();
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
const std::string& AudioModule::AssetDir() const { return impl_->desc.assetDir; }
float AudioModule::MasterVolume() const { return impl_->master; }

void AudioModule::SetMasterVolume(float v) {
    impl_->master = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    if (impl_->context) alListenerf(AL_GAIN, impl_->master);
}

void AudioModule::SetListener(const Vec3& position, const Quat& rotation) {
    impl_->listenerPos = position;
    impl_->listenerRot = rotation;
}

void AudioModule::SetListenerProvider(std::function<bool(Vec3&, Quat&)> provider) {
    impl_->listenerProvider = std::move(provider);
}

Vec3 AudioModule::ListenerPosition() const { return impl_->listenerPos; }

void AudioModule::SourcePlay(AudioSource* s) {
    Impl& m = *impl_;
    if (std::none_of(m.playing.begin(), m.playing.end(), [s](const Ref<AudioSource>& r) { return r.Get() == s; }))
        m.playing.emplace_back(s);
    if (!m.context || !s->clip) return;
    if (s->voice < 0) s->voice = m.TakeVoice();
    if (s->voice < 0) return;
    Impl::Voice& v = m.voices[static_cast<size_t>(s->voice)];
    v.owner = s;
    m.Start(v, s->clip.clip, FromSource(*s));
}

void AudioModule::SourceStop(AudioSource* s) {
    Impl& m = *impl_;
    if (s->voice >= 0 && static_cast<size_t>(s->voice) < m.voices.size()) m.Release(m.voices[size_t(s->voice)]);
    s->voice = -1;
    std::erase_if(m.playing, [s](const Ref<AudioSource>& r) { return !r || r.Get() == s; });
}

void AudioModule::SourceGone(AudioSource* s) { SourceStop(s); }

void AudioModule::PlayOneShot(const ClipPtr& clip, const OneShot& how) {
    Impl& m = *impl_;
    if (!m.context || !clip) return;
    int count = 0;
    Impl::Voice* oldest = nullptr;
    for (Impl::Voice& v : m.voices)
        if (v.busy && v.oneShot) {
            ++count;
            if (!oldest || v.order < oldest->order) oldest = &v;
        }
    int index = -1;
    if (count >= kMaxOneShots && oldest) {
        m.Release(*oldest, false);
        oldest->busy = true;
        index = static_cast<int>(oldest - m.voices.data());
    } else {
        index = m.TakeVoice();
    }
    if (index < 0) return;
    Impl::Voice& v = m.voices[static_cast<size_t>(index)];
    v.oneShot = true;
    v.shot = FromShot(how);
    m.Start(v, clip, v.shot);
}

int AudioModule::OneShotsPlaying() const {
    return static_cast<int>(
        std::count_if(impl_->voices.begin(), impl_->voices.end(), [](const auto& v) { return v.busy && v.oneShot; }));
}

// ---- frame ----------------------------------------------------------------------------------

// Runs at the end of every frame: fields changed by the game reach the voices, finished sounds
// report IsPlaying false. Real time, so that the UI's sounds end during a pause.
void AudioModule::EndFrame() {
    Impl& m = *impl_;
    if (m.pumpOnFrame) m.PumpAll();
    if (m.listenerProvider) {
        Vec3 p;
        Quat r;
        if (m.listenerProvider(p, r)) SetListener(p, r);
    }
    const bool paused = GamePaused();
    std::erase_if(m.playing, [](const Ref<AudioSource>& r) { return !r; });
    for (const Ref<AudioSource>& ref : std::vector<Ref<AudioSource>>(m.playing)) {
        AudioSource* s = ref.Get();
        if (!s) continue;
        if (!m.context || s->voice < 0) {
            if (!paused || s->ui) s->AdvanceSilent(Time::unscaledDeltaTime * std::max(0.0f, s->pitch));
            if (!s->IsPlaying()) SourceStop(s);
            continue;
        }
        Impl::Voice& v = m.voices[static_cast<size_t>(s->voice)];
        const Params p = FromSource(*s);
        m.Apply(v, p);
        if (m.Finished(v)) {
            SourceStop(s);
            s->MarkStopped();
        } else if (!v.held) {
            if (v.stream) {
                s->AdvanceSilent(Time::unscaledDeltaTime * std::max(0.0f, s->pitch));
            } else {
                ALfloat offset = 0;
                alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
                s->SetPlaybackTime(offset);
            }
        }
    }
    for (Impl::Voice& v : m.voices) {
        if (!v.busy) continue;
        if (v.retiring) {
            if (Time::unscaledTime >= v.retireAt) m.Stop(v);
            continue;
        }
        if (!v.oneShot) {
            if (!v.owner) m.Release(v);  // its source went without saying so
            continue;
        }
        m.Apply(v, v.shot);
        if (m.Finished(v)) m.Release(v);
    }
}

std::vector<float> AudioModule::RenderLoopback(int frames) {
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)), 0.0f);
    Impl& m = *impl_;
    if (!m.loopback || !m.context || frames <= 0) return out;
    // Streams are fed between slices, as the worker thread would while a device plays.
    for (int done = 0; done < frames;) {
        const int n = std::min(kLoopbackSlice, frames - done);
        m.PumpAll();
        m.renderSamples(m.device, out.data() + done, n);
        done += n;
    }
    return out;
}

}  // namespace kal
