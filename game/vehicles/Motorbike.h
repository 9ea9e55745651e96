// A motorbike: the component on every motorbike object (tag "Motorbike", unique name).
//
// Parked (state 0) it is a frozen, solid obstacle and ignores input. Ridden (state 1) it turns
// the unified input state, once per physics step, into torque, brake and steering on four
// physics wheels (two side-by-side pairs: a two-wheeler simulated on four), caps the speed by how
// hard it steers, leans and pitches the visible model, keeps the body upright and plays the
// engine, idle and horn sounds. The vehicle state protocol other subsystems rely on:
//   - read `state`, `motorcycleVelocity`; write `control` (input fades out while false);
//   - switch `sound1`/`sound2` off and on (pause);
//   - call SetState1 (mount, always works) and SetState0 (dismount, refused unless at rest on
//     its wheels); both are also callable by name.
//
// The template provides, below the bike object, the children listed in Motorbike.cpp's lookup
// section ("Cube", "Wheels/...", "RotZ/RotX/Motorcycle1/Armature/Bone.016/...", "RotZ/RotX/Human1").
// A missing child is logged once when the bike wakes; the parts that need it are then skipped.
//
// Units: scene units, seconds, degrees; torques in N·m. Positive steering turns right.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/Vehicle.h"

namespace kal {

class Animator;
class AudioSource;
class BoxCollider;
class InputManager;
class Rigidbody;
class WheelCollider;

class Motorbike : public Component, public Vehicle {
    KAL_COMPONENT(Motorbike)
public:
    // Where a bike without a depot is put back by ResetPosition.
    static constexpr Vec3 kSpawnPoint{50, 0.5f, 8};
    static constexpr Vec3 kSpawnEuler{0, -90, 0};

    Ref<InputManager> inputManager;
    bool smoothJoystickLeftAxisX = true;
    Vec2 leftAxis{0, 0};   // steering x, throttle y, as used this step
    Vec2 rightAxis{0, 0};  // right stick; y < 0 with throttle asks for a wheelie
    float smoothLeftAxisX = 0;

    // Tuning. maxForwardVelocity, maxSoundPitch and engineSoundVolume come from the template;
    // the others are reset to the shared VehicleTuning when the bike wakes.
    float maxForwardVelocity = 15;
    float maxBackwardVelocity = VehicleTuning{}.maxBackwardVelocity;
    float maxMotorTorque = VehicleTuning{}.maxMotorTorque;
    float maxReverseMotorTorque = VehicleTuning{}.maxReverseMotorTorque;
    float maxBreakForce = VehicleTuning{}.maxBreakForce;
    float maxSteeringAngle = VehicleTuning{}.maxSteeringAngle;
    float minSteeringAngle = VehicleTuning{}.minSteeringAngle;
    float steeringAngleHandleVelocity = VehicleTuning{}.steeringAngleHandleVelocity;
    float minSteeringForwardVelocity = VehicleTuning{}.minSteeringForwardVelocity;
    float maxLeftRightAngle = VehicleTuning{}.maxLeftRightAngle;
    float minLeftRightAngle = VehicleTuning{}.minLeftRightAngle;
    float leftRightAngleHandleVelocity = VehicleTuning{}.leftRightAngleHandleVelocity;
    float maxSoundPitch = 1;
    float engineSoundVolume = 0.6f;

    Ref<BoxCollider> trigger;  // on the bike object: trigger volume ridden, solid parked
    Ref<GameObject> colliderMesh;
    Ref<GameObject> wheels;
    Ref<GameObject> root;
    Ref<GameObject> steer;
    Ref<WheelCollider> frontLeftWheelCollider;
    Ref<WheelCollider> frontRightWheelCollider;
    Ref<WheelCollider> backLeftWheelCollider;
    Ref<WheelCollider> backRightWheelCollider;
    Ref<GameObject> frontMidleWheel;
    Ref<GameObject> frontVisualSuspension;
    Ref<GameObject> frontVisualWheel;
    float defaultFrontMidleWheelPosY = 0;
    float defaultFrontVisualSuspensionPosY = 0;
    float frontVisualSuspensionAngle = 0;
    Ref<GameObject> backMidleWheel;
    Ref<GameObject> backVisualSuspension;
    Ref<GameObject> backVisualWheel;
    float defaultBackMidleWheelPosY = 0;
    Ref<Rigidbody> rb;
    Ref<Animator> motorcycleAnimator;
    Ref<Animator> playerAnimator;
    Ref<GameObject> rotZ;
    Ref<GameObject> wheelieObj;
    Ref<AudioSource> sound1;  // engine under load
    Ref<AudioSource> sound2;  // idle
    Ref<AudioSource> horn;

    bool breakForce = false;
    float motorcycleVelocity = 0;  // forward speed in the bike's frame; negative backwards
    float steering = 0;
    float steeringForwardVelocityLimit = 0;
    float wheelie = 0;  // -1 full wheelie .. 0
    bool grounded = false;
    int state = 0;  // 0 parked, 1 ridden
    float dontExitImediatly = 0;
    bool playHorn = false;
    bool control = true;

    void Awake() override;
    // Switches between first-person and chase view when the view button (4) goes down.
    void Update() override;
    void FixedUpdate() override;

    void ApplyVisualSteer();
    void ApplyVisualFrontSuspension();
    void ApplyVisualBackSuspension();
    void ApplyWheelie();

    // The vehicle protocol.
    Component& Self() override { return *this; }
    int State() const override { return state; }
    bool Control() const override { return control; }
    void SetControl(bool on) override { control = on; }
    float ForwardVelocity() const override { return motorcycleVelocity; }
    void SetEngineSounds(bool on) override;
    void SetState0() override;
    void SetState1() override;
    void FirstPerson() override;
    void ThirdPerson() override;
    void CameraFree() override;
    void ResetPosition() override;
    // Copies the shared tuning into this bike's fields.
    void ApplyTuning(const VehicleTuning& tuning);
    // FirstPerson when in the chase view, else ThirdPerson; does nothing unless ridden.
    void ToggleView();

    static void Describe(TypeBuilder<Motorbike>& t);

private:
    void FindParts();
    void CaptureRestGeometry();
    void ApplyParkedPose();
    void ApplyRidingPose();
    void ReadInput(float dt);
    void DriveAndBrake(float dt);
    void SteerAndCap(float dt);
    void LeanAndUpright(float dt);
    void EngineSound(float dt);
    void Buttons(float dt);
    void PutRiderDown();
    void SetBackTorque(float motor, float brake);
    bool viewButtonHeld_ = false;
};

}  // namespace kal
