// The driving core shared by the motorbike and the car: everything the two do alike.
//
// Parked (state 0) a vehicle is a frozen, solid obstacle and ignores input. Ridden (state 1) it
// turns the unified input state, once per physics step, into torque, brake and steering on four
// physics wheels, caps the speed by how hard it steers, keeps the body upright, plays the engine,
// idle and horn sounds and poses its visible model; the rider's buttons get off, sound the horn
// and put the vehicle back on its spawn point (or hand over to its depot). The vehicle state
// protocol other subsystems rely on is the `Vehicle` interface; the public fields keep the names
// the rest of the game's data and tests know (`state`, `control`, `motorcycleVelocity`, ...).
//
// What differs is left to the two components: the model's parts and poses (a bike leans, pitches
// in a wheelie and has a rigged fork and swing arm; a car's four visible wheels simply follow the
// physics wheels), where the dismounting rider is put down, and which camera components ride
// along. The template provides, below the vehicle object, "Cube" (solid body shape while
// ridden), "Wheels" with "FrontLeftWheel", "FrontRightWheel", "BackLeftWheel" and
// "BackRightWheel", and the model children its component names. A missing child is logged once
// when the vehicle wakes; the parts that need it are then skipped.
//
// Units: scene units, seconds, degrees; torques in N·m. Positive steering turns right.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/common/Vehicle.h"

namespace kal {

class Animator;
class AudioSource;
class BoxCollider;
class InputManager;
class Rigidbody;
class WheelCollider;

class WheeledVehicle : public Component, public Vehicle {
public:
    // Where a vehicle without a depot is put back by ResetPosition.
    static constexpr Vec3 kSpawnPoint{50, 0.5f, 8};
    static constexpr Vec3 kSpawnEuler{0, -90, 0};
    // Slower than this either way the vehicle counts as at rest (dismount).
    static constexpr float kAtRestSpeed = 0.1f;
    // Below this speed holding the get-off button brakes the vehicle to rest, and the rider then
    // gets off.
    static constexpr float kWalkingPace = 2.5f;
    // A vehicle with no wheel on the ground that has not moved for this long is resting (stood on
    // its tail against a wall, lying on its side): it may be left, and it is put upright.
    static constexpr float kRestingWithoutWheelsTime = 1.5f;

    Ref<InputManager> inputManager;
    bool smoothJoystickLeftAxisX = true;
    Vec2 leftAxis{0, 0};   // steering x, throttle y, as used this step
    Vec2 rightAxis{0, 0};  // right stick
    float smoothLeftAxisX = 0;

    // Tuning. maxForwardVelocity, maxSoundPitch and engineSoundVolume come from the template;
    // the others are reset to the shared VehicleTuning when the vehicle wakes.
    float maxForwardVelocity = 15;
    float maxBackwardVelocity = VehicleTuning{}.maxBackwardVelocity;
    float maxMotorTorque = VehicleTuning{}.maxMotorTorque;
    float maxReverseMotorTorque = VehicleTuning{}.maxReverseMotorTorque;
    float maxBreakForce = VehicleTuning{}.maxBreakForce;
    float maxSteeringAngle = VehicleTuning{}.maxSteeringAngle;
    float minSteeringAngle = VehicleTuning{}.minSteeringAngle;
    float steeringAngleHandleVelocity = VehicleTuning{}.steeringAngleHandleVelocity;
    float minSteeringForwardVelocity = VehicleTuning{}.minSteeringForwardVelocity;
    // Lean tuning: read by the motorbike only (a car sets them and never leans).
    float maxLeftRightAngle = VehicleTuning{}.maxLeftRightAngle;
    float minLeftRightAngle = VehicleTuning{}.minLeftRightAngle;
    float leftRightAngleHandleVelocity = VehicleTuning{}.leftRightAngleHandleVelocity;
    float maxSoundPitch = 1;
    float engineSoundVolume = 0.6f;

    Ref<BoxCollider> trigger;  // on the vehicle object: trigger volume ridden, solid parked
    Ref<GameObject> colliderMesh;
    Ref<GameObject> wheels;
    Ref<WheelCollider> frontLeftWheelCollider;
    Ref<WheelCollider> frontRightWheelCollider;
    Ref<WheelCollider> backLeftWheelCollider;
    Ref<WheelCollider> backRightWheelCollider;
    Ref<Rigidbody> rb;
    Ref<Animator> motorcycleAnimator;  // the vehicle model's animator
    Ref<Animator> playerAnimator;      // the rider or driver model's animator
    Ref<AudioSource> sound1;           // engine under load
    Ref<AudioSource> sound2;           // idle
    Ref<AudioSource> horn;

    bool breakForce = false;
    float motorcycleVelocity = 0;  // forward speed in the vehicle's frame; negative backwards
    float steering = 0;
    float steeringForwardVelocityLimit = 0;
    bool grounded = false;
    float stillWithoutWheels = 0;  // seconds without a wheel on the ground and without moving
    int state = 0;                 // 0 parked, 1 ridden
    float dontExitImediatly = 0;
    bool playHorn = false;
    bool control = true;

    void Awake() override;
    // Switches between first-person and chase view when the view button (4) goes down.
    void Update() override;
    void FixedUpdate() override;

    // "Steer" on both animators (0.5 straight ahead), "Move" on the rider's.
    void ApplyVisualSteer();
    virtual void ApplyVisualFrontSuspension() = 0;
    virtual void ApplyVisualBackSuspension() = 0;

    // The vehicle protocol.
    Component& Self() override { return *this; }
    int State() const override { return state; }
    bool Control() const override { return control; }
    void SetControl(bool on) override { control = on; }
    float ForwardVelocity() const override { return motorcycleVelocity; }
    void SetEngineSounds(bool on) override;
    void SetState0() override;
    void SetState1() override;
    // Removes any vehicle camera component from the main camera and detaches it.
    void CameraFree() override;
    void ResetPosition() override;
    // Copies the shared tuning into this vehicle's fields.
    void ApplyTuning(const VehicleTuning& tuning);
    // FirstPerson when in the chase view, else ThirdPerson; does nothing unless ridden.
    void ToggleView();

protected:
    // "motorbike" or "car": names the vehicle in log lines.
    virtual const char* Kind() const = 0;
    // Looks up the model's own parts (after the shared ones) and sets them up at rest.
    virtual void WakeModel(bool& missing) = 0;
    // Physics-step hooks, in step order: after the speed cap, the engine pitch's extra, visuals.
    virtual void Lean(float) {}
    virtual float ExtraEnginePitch() const { return 0; }
    virtual void ApplyVisuals();
    // Poses set on mount and on dismount.
    virtual void ApplyRidingPose() {}
    virtual void ApplyParkedPose() {}
    // Puts the rider (already detached and active) down somewhere beside the parked vehicle.
    virtual void PutRiderDown(Transform& rider) = 0;

    // One place to try for the dismounting rider: the side check must hit nothing and the ground
    // probe (straight down) must hit something; the rider then stands one unit above the probe's
    // hit, facing the vehicle. Solid colliders only; the vehicle itself is never seen.
    struct DismountCandidate {
        Vec3 sideFrom, sideDirection;
        float sideReach;
        Vec3 probeFrom;
        float probeReach;
    };
    // Tries the candidates in order; false when none is free.
    bool PutRiderAtFirstFree(Transform& rider, const DismountCandidate* candidates, size_t count) const;

    // The child at `path` (logged and flagged when missing), or its component of type T.
    GameObject* Child(const std::string& path, bool& missing) const;
    template <class T>
    T* ChildComponent(const std::string& path, bool& missing) const {
        GameObject* go = Child(path, missing);
        return go ? go->GetComponent<T>() : nullptr;
    }

    static GameObject* MainCameraObject();
    // FirstPerson and ThirdPerson for a vehicle whose cameras are `Fps` (its `motorcycle` takes
    // the vehicle component) and `Tps` (its `motorcycle` takes the vehicle's object).
    template <class Fps, class Tps, class V>
    void FirstPersonWith(V* self) {
        GameObject* cam = MainCameraObject();
        if (!cam) return;
        if (auto* tps = cam->GetComponent<Tps>()) Destroy(tps);
        if (!cam->GetComponent<Fps>()) cam->AddComponent<Fps>()->motorcycle = self;
    }
    template <class Fps, class Tps>
    void ThirdPersonWith() {
        GameObject* cam = MainCameraObject();
        if (!cam) return;
        if (auto* fps = cam->GetComponent<Fps>()) Destroy(fps);
        if (!cam->GetComponent<Tps>()) cam->AddComponent<Tps>()->motorcycle = gameObject;
    }

    // The fields and methods both components show to scene data and named messages.
    template <class C>
    static void DescribeDriving(TypeBuilder<C>& t) {
        t.template Field<bool>("smoothJoystickLeftAxisX", &WheeledVehicle::smoothJoystickLeftAxisX)
            .template Field<float>("maxForwardVelocity", &WheeledVehicle::maxForwardVelocity)
            .template Field<float>("maxSoundPitch", &WheeledVehicle::maxSoundPitch)
            .template Field<float>("engineSoundVolume", &WheeledVehicle::engineSoundVolume)
            .template Field<Ref<AudioSource>>("sound1", &WheeledVehicle::sound1)
            .template Field<Ref<AudioSource>>("sound2", &WheeledVehicle::sound2)
            .template Field<Ref<AudioSource>>("horn", &WheeledVehicle::horn)
            .template Field<int>("state", &WheeledVehicle::state)
            .template Field<bool>("control", &WheeledVehicle::control)
            .Method("SetState0", &WheeledVehicle::SetState0)
            .Method("SetState1", &WheeledVehicle::SetState1)
            .Method("FirstPerson", &WheeledVehicle::FirstPerson)
            .Method("ThirdPerson", &WheeledVehicle::ThirdPerson)
            .Method("CameraFree", &WheeledVehicle::CameraFree)
            .Method("ResetPosition", &WheeledVehicle::ResetPosition)
            .Method("ToggleView", &WheeledVehicle::ToggleView)
            .Method("ApplyVisualSteer", &WheeledVehicle::ApplyVisualSteer)
            .Method("ApplyVisualFrontSuspension", &WheeledVehicle::ApplyVisualFrontSuspension)
            .Method("ApplyVisualBackSuspension", &WheeledVehicle::ApplyVisualBackSuspension);
    }

private:
    void FindSharedParts(bool& missing);
    void ReadInput(float dt);
    void DriveAndBrake(float dt);
    void SteerAndCap(float dt);
    void SteerFrontWheels();
    void Upright(float dt);
    // Counts the time at rest with no wheel down; once it reaches kRestingWithoutWheelsTime the
    // vehicle is set upright where it stands, just above the ground, to fall onto its wheels.
    void RecoverWhenStuck(float dt);
    void PutUpright();
    bool RestingWithoutWheels() const { return stillWithoutWheels >= kRestingWithoutWheelsTime; }
    void EngineSound(float dt);
    void Buttons(float dt);
    void SetBackTorque(float motor, float brake);
    bool viewButtonHeld_ = false;
    struct Pose {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
    } stillSince_;
};

}  // namespace kal
