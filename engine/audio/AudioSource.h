// A playing sound attached to a scene object.
//
// A plain source plays at the listener (an engine heard from the saddle, a panel's chime). A
// `spatial` one sounds from its object's position: full volume within `minDistance`, falling
// as minDistance / distance beyond it and fading out to silence at `maxDistance`, panned by its
// direction from the listener.
//
// Volume (0..1) and pitch (1 = as recorded; 2 = an octave up and twice as fast) are plain
// fields; the audio module applies them at the end of every frame and at Play. Disabling the
// component or its object stops the sound; enabling it again plays it when playOnAwake is set.
// While the game is paused (time scale 0) every source holds, except the `ui` ones.
// Without an audio device everything works the same, silently: IsPlaying follows the clip's
// length at the current pitch.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace kal {

class AudioSource : public Component {
    KAL_COMPONENT(AudioSource)
public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool playOnAwake = false;
    bool spatial = false;
    float minDistance = 2;
    float maxDistance = 40;
    bool ui = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip.
    double PlaybackTime() const { return position_; }
    void SetClip(ClipPtr c);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<AudioSource>& t);

    // Used by the audio module.
    int voice = -1;  // backend voice, -1 none
    bool restartPending = false;
    void AdvanceSilent(double seconds);
    void MarkStopped() {
        playing_ = false;
        position_ = 0;
    }
    void SetPlaybackTime(double seconds) { position_ = seconds; }

private:
    bool playing_ = false;
    double position_ = 0;
};

void RegisterAudioComponents();

}  // namespace kal
