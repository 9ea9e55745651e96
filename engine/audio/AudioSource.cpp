/*
 * Keeps a source's own record of whether it plays and how far it has got, and passes starts and
 * stops to the current AudioModule when there is one. Without a module the record still changes,
 * so callers see the same states. Enabling and disabling go through Play and Stop, while
 * destruction just tells the module that the source is gone.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioModule.h"
#include "engine/core/GameObject.h"

namespace kal {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatial", &AudioSource::spatial)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("ui", &AudioSource::ui)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    // A disabled source stays silent, as Play on a switched-off speaker would.
    if (!IsActiveAndEnabled() || !clip) return;
    playing_ = true;
    position_ = 0;
    if (AudioModule* m = AudioModule::Current()) m->SourcePlay(this);
}

void AudioSource::Stop() {
    if (AudioModule* m = AudioModule::Current()) m->SourceStop(this);
    MarkStopped();
}

void AudioSource::SetClip(ClipPtr c) {
    const bool wasPlaying = playing_;
    Stop();
    clip.clip = std::move(c);
    clip.name = clip.clip ? clip.clip->name : std::string();
    (void)wasPlaying;  // a new clip waits for Play, as a changed record does
}

// Moves the position on by clock time and ends or wraps it at the clip's length. A looping 2 s
// clip that reaches 2.5 s goes on from 0.5 s; fmod also copes with a step longer than the whole
// clip.
void AudioSource::AdvanceSilent(double seconds) {
    if (!playing_ || !clip) return;
    position_ += seconds;
    const double length = clip.clip->Duration();
    if (position_ < length) return;
    if (loop && length > 0) position_ = std::fmod(position_, length);
    else MarkStopped();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (AudioModule* m = AudioModule::Current()) m->SourceGone(this);
}

void RegisterAudioComponents() { RegisterComponent<AudioSource>(); }

}  // namespace kal
