// The sound of the city around the player: a day bed (distant traffic, birds) or a night one
// (crickets, the town quieter), after the atmosphere's day or night. The beds are long streamed
// loops heard everywhere; a change of day and night cross-fades over `fade` seconds, and the bed
// fades in when the scene starts. Like every world sound it holds while the game is paused.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class AudioSource;

class CitySounds : public Component {
    KAL_COMPONENT(CitySounds)
public:
    float dayVolume = 1;
    float nightVolume = 1;
    float fade = 4;

    // 0 by day … 1 by night, where the cross-fade is now.
    float NightMix() const { return mix_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<CitySounds>& t);

private:
    AudioSource* Bed(const char* name, const char* clip);
    void Apply();
    Ref<AudioSource> day_, night_;
    float mix_ = 0;
    float level_ = 0;  // the fade-in at start
};

}  // namespace kal
