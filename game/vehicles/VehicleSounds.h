// What a vehicle's tyres and body say, heard from where the vehicle is: a squeal while it
// brakes hard or turns sharply at speed (its loudness follows how hard), and a thud when it hits
// something (its loudness follows the speed lost). Read from the body's motion in the physics
// step, so it serves motorbikes and cars alike.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class AudioSource;
class Rigidbody;

class VehicleSounds : public Component {
    KAL_COMPONENT(VehicleSounds)
public:
    // Squeal: slower than this (units per second) never squeals.
    float squealSpeed = 6;
    // Braking harder than this (units per second per second) begins to squeal, full at twice it.
    float squealBraking = 9;
    // Sliding sideways faster than this begins to squeal, full at twice it.
    float squealSlip = 2.5f;
    // Crash: losing more than this much speed within one step (units per second) thuds.
    float crashSpeedLoss = 3.5f;
    float minDistance = 6;
    float maxDistance = 60;

    // 0 … 1, how hard the tyres squeal now.
    float Squeal() const { return squeal_; }
    int Crashes() const { return crashes_; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<VehicleSounds>& t);

private:
    Ref<Rigidbody> body_;
    Ref<AudioSource> squealSource_;
    bool hasLast_ = false;
    Vec3 lastVelocity_{0};
    Vec3 lastPosition_{0};
    float squeal_ = 0;
    float sinceCrash_ = 1;
    int crashes_ = 0;
};

}  // namespace kal
