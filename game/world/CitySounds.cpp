/*
 * Keeps two looping sources and derives their volumes from two numbers: `mix_`, the place between
 * day and night, and `level_`, the fade-in. Awake creates the sources, OnEnable restarts the
 * fade-in, and Update moves both numbers before Apply sets the volumes and starts or stops the
 * sources.
 */
#include "game/world/CitySounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/world/Atmosphere.h"

namespace kal {

void CitySounds::Describe(TypeBuilder<CitySounds>& t) {
    t.Field("dayVolume", &CitySounds::dayVolume)
        .Field("nightVolume", &CitySounds::nightVolume)
        .Field("fade", &CitySounds::fade);
}

AudioSource* CitySounds::Bed(const char* name, const char* clip) {
    GameObject* go = gameObject->world->CreateObject(name, transform);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(sound::Clip(clip));
    s->loop = true;
    s->volume = 0;
    return s;
}

void CitySounds::Awake() {
    day_ = Bed("AmbienteDia", "AmbientDay");
    night_ = Bed("AmbienteNoite", "AmbientNight");
    // Starts at the end `night` already names, so no cross-fade from day is heard when it is set.
    mix_ = Atmosphere::night ? 1.0f : 0.0f;
}

void CitySounds::OnEnable() {
    level_ = 0;
    Apply();
}

void CitySounds::OnDisable() {
    for (AudioSource* s : {day_.Get(), night_.Get()})
        if (s) s->Stop();
}

void CitySounds::Update() {
    // Game time: a paused game neither fades nor moves on.
    const float dt = Time::deltaTime;
    // A `fade` of 0 or less gives a step of 1, a full change in one frame.
    const float step = fade > 0 ? dt / fade : 1.0f;
    const float target = Atmosphere::night ? 1.0f : 0.0f;
    mix_ += std::clamp(target - mix_, -step, step);
    // Twice the cross-fade's pace: with `fade` at 4 the fade-in takes 2 s.
    level_ = std::min(1.0f, level_ + step * 2);
    Apply();
}

// Equal-power cross-fade; a bed that is not heard is not played (it starts again from its top
// when it comes back).
void CitySounds::Apply() {
    // Halfway, at `mix_` 0.5, both factors are about 0.707, whose squares add up to 1.
    const float dayGain = level_ * dayVolume * std::cos(mix_ * 1.5707963f);
    const float nightGain = level_ * nightVolume * std::sin(mix_ * 1.5707963f);
    const std::pair<AudioSource*, float> beds[] = {{day_.Get(), dayGain}, {night_.Get(), nightGain}};
    for (auto [s, gain] : beds) {
        if (!s) continue;
        s->volume = gain;
        if (gain > 0.0005f && !s->IsPlaying()) s->Play();
        else if (gain <= 0.0005f && s->IsPlaying()) s->Stop();
    }
}

}  // namespace kal
