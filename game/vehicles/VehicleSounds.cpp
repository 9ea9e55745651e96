/*
 * Awake creates a silent looping source on a child object; each physics step then compares the
 * body's velocity with the previous step's. Loss of forward speed and sideways sliding set the
 * squeal's level, while a sudden loss of total speed plays a separate one-shot thud. Both depend
 * on the remembered velocity and position, which are valid only while hasLast_ is set.
 */
#include "game/vehicles/VehicleSounds.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace kal {

void VehicleSounds::Describe(TypeBuilder<VehicleSounds>& t) {
    t.Field("squealSpeed", &VehicleSounds::squealSpeed)
        .Field("squealBraking", &VehicleSounds::squealBraking)
        .Field("squealSlip", &VehicleSounds::squealSlip)
        .Field("crashSpeedLoss", &VehicleSounds::crashSpeedLoss)
        .Field("minDistance", &VehicleSounds::minDistance)
        .Field("maxDistance", &VehicleSounds::maxDistance);
}

void VehicleSounds::Awake() {
    body_ = GetComponent<Rigidbody>();
    GameObject* tyres = gameObject->world->CreateObject("TyreSqueal", transform);
    auto* s = tyres->AddComponent<AudioSource>();
    s->SetClip(sound::Clip("TyreSqueal"));
    s->loop = true;
    s->spatial = true;
    // The distances are copied to the squeal source once, here; the thud reads the fields each
    // time it plays.
    s->minDistance = minDistance;
    s->maxDistance = maxDistance;
    s->volume = 0;
    squealSource_ = s;
}

// Forgetting the last step matters: a vehicle disabled at speed and enabled again at rest would
// otherwise seem to have lost it all in one step.
void VehicleSounds::OnDisable() {
    squeal_ = 0;
    hasLast_ = false;
    if (AudioSource* s = squealSource_.Get()) s->Stop();
}

void VehicleSounds::FixedUpdate() {
    Rigidbody* body = body_.Get();
    if (!body) return;
    const float dt = Time::deltaTime;
    const Vec3 v = body->Velocity();
    // With no history the velocity is compared with itself, so the first step shows neither
    // braking nor a crash.
    const Vec3 before = hasLast_ ? lastVelocity_ : v;
    const Vec3 position = transform->Position();
    // Put back on the road (a reset, a depot): a jump of place, not a crash.
    const bool jumped = hasLast_ && glm::length(position - lastPosition_) > glm::length(before) * dt * 3 + 0.5f;
    // Stored before the dt check, so even a step of no length refreshes the history; the check
    // then protects the division by dt below.
    lastVelocity_ = v;
    lastPosition_ = position;
    hasLast_ = true;
    if (dt <= 0) return;
    sinceCrash_ += dt;

    const Vec3 forward = transform->Forward(), right = transform->Right();
    // Absolute values make reversing count like driving forward; speeding up gives negative
    // braking.
    const float speed = std::abs(glm::dot(v, forward));
    const float braking = (std::abs(glm::dot(before, forward)) - speed) / dt;
    const float slip = std::abs(glm::dot(v, right));
    float target = 0;
    if (speed > squealSpeed) {
        // Falling from 10 to 9.7 in a 0.02 s step is braking of 15, which with the default 9 gives
        // about 0.67.
        const float fromBrakes = (braking - squealBraking) / squealBraking;
        const float fromSlip = (slip - squealSlip) / squealSlip;
        // The stronger cause wins; the two are not added.
        target = std::clamp(std::max(fromBrakes, fromSlip), 0.0f, 1.0f);
    }
    // Quick to start, a little slower to let go, so a skid does not flutter step by step.
    squeal_ += (target - squeal_) * std::min(1.0f, dt * (target > squeal_ ? 25.0f : 8.0f));
    if (AudioSource* s = squealSource_.Get()) {
        s->volume = squeal_;
        s->pitch = 0.9f + 0.2f * squeal_;
        // Separate start and stop levels keep a squeal hovering near the threshold from restarting
        // repeatedly. The stop level is above zero because the easing only creeps toward it.
        if (squeal_ > 0.02f && !s->IsPlaying()) s->Play();
        else if (squeal_ <= 0.01f && s->IsPlaying()) s->Stop();
    }

    // A crash: speed lost at once, far beyond what brakes do in one step.
    const float lost = glm::length(before) - glm::length(v);
    // The 0.4 s gap makes an impact spread over several steps one thud.
    if (lost > crashSpeedLoss && sinceCrash_ > 0.4f && !jumped) {
        sinceCrash_ = 0;
        ++crashes_;
        OneShot how;
        // With the default 3.5, a loss of 7 gives volume 0.5 and 14 or more gives 1; just over 3.5
        // would give about 0.25 and is raised to 0.35.
        how.volume = std::clamp(lost / (4 * crashSpeedLoss), 0.35f, 1.0f);
        how.minDistance = minDistance;
        how.maxDistance = maxDistance;
        sound::PlayAt("CrashThud", transform->Position(), how);
    }
}

}  // namespace kal
