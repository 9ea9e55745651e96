// Sections: waking and lookups · physics step · visuals · states · dismount places · cameras · reset
#include "game/vehicles/WheeledVehicle.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/vehicles/BlobShadow.h"
#include "game/vehicles/VehicleFPSCam.h"
#include "game/vehicles/VehicleLights.h"
#include "game/vehicles/VehicleTPSCam.h"

namespace kal {

namespace {

Vec2 BlendToZero(const Vec2& v, float t) { return Vec2(math::Blend(v.x, 0, t), math::Blend(v.y, 0, t)); }

void SendToTouch(const char* message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

}  // namespace

// ---- waking and lookups ---------------------------------------------------------------------

void WheeledVehicle::ApplyTuning(const VehicleTuning& t) {
    maxBackwardVelocity = t.maxBackwardVelocity;
    maxMotorTorque = t.maxMotorTorque;
    maxReverseMotorTorque = t.maxReverseMotorTorque;
    maxBreakForce = t.maxBreakForce;
    maxSteeringAngle = t.maxSteeringAngle;
    minSteeringAngle = t.minSteeringAngle;
    steeringAngleHandleVelocity = t.steeringAngleHandleVelocity;
    minSteeringForwardVelocity = t.minSteeringForwardVelocity;
    smoothJoystickLeftAxisX = t.smoothJoystickLeftAxisX;
    maxLeftRightAngle = t.maxLeftRightAngle;
    minLeftRightAngle = t.minLeftRightAngle;
    leftRightAngleHandleVelocity = t.leftRightAngleHandleVelocity;
}

void WheeledVehicle::Awake() {
    if (GameObject* go = GameObject::Find("InputManager")) inputManager = go->GetComponent<InputManager>();
    ApplyTuning(VehicleTuning{});
    bool missing = false;
    FindSharedParts(missing);
    WakeModel(missing);
    control = true;
    // Headlight and tail light: the templates carry the lamps' surfaces, the lights come here.
    if (!GetComponent<VehicleLights>()) AddComponent<VehicleLights>();
    if (!GetComponent<BlobShadow>()) AddComponent<BlobShadow>();
}

GameObject* WheeledVehicle::Child(const std::string& path, bool& missing) const {
    Transform* c = transform->Find(path);
    if (!c) {
        log::Error(std::string(Kind()) + " \"" + Name() + "\" has no child \"" + path + "\"");
        missing = true;
        return nullptr;
    }
    return c->gameObject;
}

void WheeledVehicle::FindSharedParts(bool& missing) {
    trigger = GetComponent<BoxCollider>();
    rb = GetComponent<Rigidbody>();
    colliderMesh = Child("Cube", missing);
    wheels = Child("Wheels", missing);
    frontLeftWheelCollider = ChildComponent<WheelCollider>("Wheels/FrontLeftWheel", missing);
    frontRightWheelCollider = ChildComponent<WheelCollider>("Wheels/FrontRightWheel", missing);
    backLeftWheelCollider = ChildComponent<WheelCollider>("Wheels/BackLeftWheel", missing);
    backRightWheelCollider = ChildComponent<WheelCollider>("Wheels/BackRightWheel", missing);
    if (!trigger || !rb)
        log::Error(std::string(Kind()) + " \"" + Name() + "\" needs a BoxCollider and a Rigidbody on its object");
}

// ---- physics step -----------------------------------------------------------------------------

void WheeledVehicle::FixedUpdate() {
    if (state != 1) return;
    const float dt = Time::deltaTime;
    ReadInput(dt);
    if (Rigidbody* body = rb.Get()) motorcycleVelocity = transform->InverseTransformDirection(body->Velocity()).z;
    grounded = false;
    for (WheelCollider* w : {frontLeftWheelCollider.Get(), frontRightWheelCollider.Get(), backLeftWheelCollider.Get(),
                             backRightWheelCollider.Get()})
        if (w && w->IsGrounded()) {
            grounded = true;
            break;
        }
    DriveAndBrake(dt);
    SteerAndCap(dt);
    Lean(dt);
    Upright(dt);
    RecoverWhenStuck(dt);
    if (Rigidbody* body = rb.Get())
        body->constraints = grounded ? RigidbodyConstraints::FreezeRotationZ : RigidbodyConstraints::FreezeRotation;
    EngineSound(dt);
    ApplyVisuals();
    Buttons(dt);
}

void WheeledVehicle::ReadInput(float dt) {
    InputManager* in = inputManager.Get();
    if (!control) {
        leftAxis = BlendToZero(leftAxis, 7 * dt);
        rightAxis = BlendToZero(rightAxis, 7 * dt);
        if (Rigidbody* body = rb.Get()) body->SetVelocity(math::Blend(body->Velocity(), Vec3(0), 7 * dt));
        return;
    }
    if (!in || !in->inputType) return;
    leftAxis = Vec2(in->axis1, in->axis2);
    rightAxis = Vec2(in->axis3, in->axis4);
    if (*in->inputType == InputManager::kJoystick && smoothJoystickLeftAxisX) {
        smoothLeftAxisX = math::Blend(smoothLeftAxisX, in->axis1, 7 * dt);
        leftAxis.x = smoothLeftAxisX;
    }
}

void WheeledVehicle::SetBackTorque(float motor, float brake) {
    for (WheelCollider* w : {backLeftWheelCollider.Get(), backRightWheelCollider.Get()})
        if (w) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
        }
}

void WheeledVehicle::DriveAndBrake(float dt) {
    Rigidbody* body = rb.Get();
    const float y = leftAxis.y;
    float torque = 0;
    if (y > 0) {
        breakForce = false;
        torque = y * maxMotorTorque;
    } else if (y == 0) {
        breakForce = motorcycleVelocity <= 0;
    } else if (y < 0 && motorcycleVelocity > 0) {
        breakForce = true;
    } else if (y < 0) {
        breakForce = false;
        torque = y * maxReverseMotorTorque;
        if (grounded && body) body->SetVelocity(math::ClampLength(body->Velocity(), maxBackwardVelocity));
    }
    // Holding the get-off button at a crawl stops the vehicle so that the rider can get off.
    const InputManager* in = inputManager.Get();
    if (control && in && in->button8Stay && grounded && std::abs(motorcycleVelocity) < kWalkingPace) {
        torque = 0;
        breakForce = true;
        if (body) body->SetVelocity(math::Blend(body->Velocity(), Vec3(0), 6 * dt));
    }
    // A NaN throttle falls through every branch: no torque, the brake as it was.
    if (breakForce && grounded && body) body->SetVelocity(math::Blend(body->Velocity(), Vec3(0), dt));
    SetBackTorque(torque, breakForce ? maxBreakForce : 0);
}

void WheeledVehicle::SteerAndCap(float dt) {
    const float steerMax =
        math::Clamp(maxSteeringAngle - maxSteeringAngle * (motorcycleVelocity / steeringAngleHandleVelocity),
                    minSteeringAngle, maxSteeringAngle);
    steering = steerMax * leftAxis.x;
    SteerFrontWheels();

    const float target = math::Clamp(maxForwardVelocity - maxForwardVelocity * std::abs(leftAxis.x),
                                     minSteeringForwardVelocity, maxForwardVelocity);
    steeringForwardVelocityLimit = math::Blend(steeringForwardVelocityLimit, target, dt);
    if (grounded)
        if (Rigidbody* body = rb.Get())
            body->SetVelocity(math::ClampLength(body->Velocity(), steeringForwardVelocityLimit));
}

// Both front wheels point at one turning centre on the line of the back axle (the inner wheel
// turns further than the outer one), so that no tyre has to scrub sideways: with both wheels at
// the same angle the four tyres' sideways grip leaves no way to roll at all at a crawl, and a
// vehicle at full lock stands jammed with the throttle or the reverse held. `steering` is the angle
// of a wheel midway between the two.
void WheeledVehicle::SteerFrontWheels() {
    WheelCollider* back[] = {backLeftWheelCollider.Get(), backRightWheelCollider.Get()};
    WheelCollider* front[] = {frontLeftWheelCollider.Get(), frontRightWheelCollider.Get()};
    float backZ = 0, frontZ = 0;
    int backs = 0, fronts = 0;
    for (WheelCollider* w : back)
        if (w) backZ += w->transform->LocalPosition().z + w->center.z, ++backs;
    for (WheelCollider* w : front)
        if (w) frontZ += w->transform->LocalPosition().z + w->center.z, ++fronts;
    const float s = std::sin(steering * math::kDeg2Rad), c = std::cos(steering * math::kDeg2Rad);
    const float base = backs && fronts ? frontZ / fronts - backZ / backs : 0;
    for (WheelCollider* w : front) {
        if (!w) continue;
        const Vec3 at = w->transform->LocalPosition() + w->center;
        const float length = backs ? at.z - backZ / backs : 0;
        if (base <= 0.01f || length <= 0.01f) {
            w->steerAngle = steering;
            continue;
        }
        // tan(angle) = length / (centre - x), the centre base / tan(steering) to the side.
        w->steerAngle = std::atan2(length * s, base * c - at.x * s) * math::kRad2Deg;
    }
}

// The body's roll is pulled back to zero while pitch and heading stay.
void WheeledVehicle::Upright(float dt) {
    const Vec3 e = transform->LocalEulerAngles();
    transform->SetLocalRotation(math::RotationBlend(transform->LocalRotation(), math::Euler(e.x, e.y, 0), 5 * dt));
}

void WheeledVehicle::RecoverWhenStuck(float dt) {
    // Tipped far over, a wheel that touches now and then does not carry it either.
    const bool offItsWheels = !grounded || transform->Up().y < 0.5f;
    if (!offItsWheels || !rb) {
        stillWithoutWheels = 0;
        return;
    }
    // Not moving: within a hand's breadth and a few degrees of where the wait began (a body
    // resting on a corner jitters a little every step).
    const Vec3 p = transform->Position();
    const Quat q = transform->Rotation();
    const float turned = 2 * std::acos(std::min(1.0f, std::abs(glm::dot(q, stillSince_.rotation)))) * math::kRad2Deg;
    if (stillWithoutWheels == 0 || glm::length(p - stillSince_.position) > 0.25f || turned > 8) {
        stillSince_ = {p, q};
        stillWithoutWheels = dt;
        return;
    }
    // The dismount asked in the step the time is reached still sees the vehicle resting (Buttons
    // runs after this); the step after, it is put upright.
    const bool wasResting = RestingWithoutWheels();
    stillWithoutWheels += dt;
    if (RestingWithoutWheels() && wasResting) PutUpright();
}

void WheeledVehicle::PutUpright() {
    Rigidbody* body = rb.Get();
    if (!body) return;
    const Vec3 p = transform->Position();
    // The heading it had: along its forward, or, stood on its nose or tail, along its up.
    const Vec3 f = transform->Forward(), u = transform->Up();
    Vec3 along = std::abs(f.y) < 0.9f ? f : (f.y > 0 ? u : -u);
    along.y = 0;
    const float heading = glm::length(along) > 1e-3f ? std::atan2(along.x, along.z) * math::kRad2Deg : 0.0f;
    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = body;
    RaycastHit hit;
    float y = p.y + 0.3f;
    if (Physics::Raycast(p + Vec3(0, 1.5f, 0), Vec3(0, -1, 0), 4, hit, options)) y = std::max(p.y, hit.point.y + 0.8f);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    transform->SetPositionAndRotation(Vec3(p.x, y, p.z), math::Euler(0, heading, 0));
    stillWithoutWheels = 0;
}

void WheeledVehicle::EngineSound(float dt) {
    const float pitch = math::Clamp(motorcycleVelocity * maxSoundPitch / maxForwardVelocity, 0, maxSoundPitch) + 0.5f +
                        ExtraEnginePitch();
    AudioSource* load = sound1.Get();
    AudioSource* idle = sound2.Get();
    if (load) load->pitch = pitch;
    if (idle) idle->pitch = pitch;
    const bool throttle = leftAxis.y > 0.5f;
    if (load)
        load->volume =
            math::Blend(load->volume, (throttle ? 1.0f : 0.25f) * engineSoundVolume, throttle ? 10 * dt : 15 * dt);
    if (idle)
        idle->volume =
            math::Blend(idle->volume, throttle ? 0.0f : 0.8f * engineSoundVolume, throttle ? 10 * dt : 15 * dt);
}

void WheeledVehicle::Buttons(float dt) {
    if (dontExitImediatly < 1) dontExitImediatly += dt;
    InputManager* in = inputManager.Get();
    if (!control || !in) return;
    if (in->button8Stay && dontExitImediatly >= 1) {
        SetState0();
        dontExitImediatly = 0;
    }
    if (in->button9Stay && !playHorn) {
        if (AudioSource* h = horn.Get()) h->Play();
        playHorn = true;
    }
    if (!in->button9Stay) playHorn = false;
    if (in->button1Stay) ResetPosition();
}

// The view button works per frame on its own press edge, so a press is seen once whichever
// source set it (touch keeps Down set until the next physics step).
void WheeledVehicle::Update() {
    const InputManager* in = inputManager.Get();
    const bool held = in && in->button4Stay;
    const bool pressed = held && !viewButtonHeld_;
    viewButtonHeld_ = held;
    if (pressed && state == 1 && control) ToggleView();
}

// ---- visuals ------------------------------------------------------------------------------------

void WheeledVehicle::ApplyVisualSteer() {
    const float s = steering / 100 + 0.5f;
    if (Animator* a = motorcycleAnimator.Get()) a->SetFloat("Steer", s);
    if (Animator* a = playerAnimator.Get()) {
        a->SetFloat("Steer", s);
        a->SetFloat("Move", math::Clamp(motorcycleVelocity, -1, 1));
    }
}

void WheeledVehicle::ApplyVisuals() {
    ApplyVisualSteer();
    ApplyVisualFrontSuspension();
    ApplyVisualBackSuspension();
}

// ---- states -----------------------------------------------------------------------------------

void WheeledVehicle::SetState1() {
    if (BoxCollider* box = trigger.Get()) {
        box->SetEnabled(true);
        box->isTrigger = true;
    }
    ApplyRidingPose();
    if (colliderMesh) colliderMesh->SetActive(true);
    if (wheels) wheels->SetActive(true);
    if (rb) rb->constraints = RigidbodyConstraints::FreezeRotationZ;
    if (playerAnimator) playerAnimator->gameObject->SetActive(true);
    if (motorcycleAnimator) motorcycleAnimator->SetEnabled(true);
    if (sound1) sound1->SetEnabled(true);
    if (sound2) sound2->SetEnabled(true);
    state = 1;
    FirstPerson();
    SendToTouch("ShowViewButton");
}

void WheeledVehicle::SetState0() {
    const bool resting = RestingWithoutWheels();
    if (!(grounded || resting) || std::abs(motorcycleVelocity) > kAtRestSpeed) return;
    // Left where it rests off its wheels, it is parked standing up.
    if (resting) PutUpright();
    state = 0;
    if (sound1) sound1->SetEnabled(false);
    if (sound2) sound2->SetEnabled(false);
    if (playerAnimator) playerAnimator->gameObject->SetActive(false);
    if (motorcycleAnimator) motorcycleAnimator->SetEnabled(false);
    if (rb) rb->constraints = RigidbodyConstraints::FreezeAll;
    if (wheels) wheels->SetActive(false);
    if (colliderMesh) colliderMesh->SetActive(false);
    ApplyParkedPose();
    if (BoxCollider* box = trigger.Get()) {
        box->SetEnabled(true);
        box->isTrigger = false;
    }
    dontExitImediatly = 0;
    CameraFree();
    // The rider stands up where it sat; activating it gives the camera back to it.
    if (Transform* rider = transform->Find("Player")) {
        rider->SetParent(nullptr, true);
        rider->gameObject->SetActive(true);
        PutRiderDown(*rider);
    }
    SendToTouch("HideButton1");
    SendToTouch("HideViewButton");
}

void WheeledVehicle::SetEngineSounds(bool on) {
    if (sound1) sound1->SetEnabled(on);
    if (sound2) sound2->SetEnabled(on);
}

// ---- dismount places ----------------------------------------------------------------------------

bool WheeledVehicle::PutRiderAtFirstFree(Transform& rider, const DismountCandidate* candidates, size_t count) const {
    const Vec3 p = transform->Position();
    const Vec3 up(0, 1, 0);
    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = rb.Get();
    for (size_t i = 0; i < count; ++i) {
        const DismountCandidate& c = candidates[i];
        RaycastHit hit;
        if (Physics::Raycast(c.sideFrom, c.sideDirection, c.sideReach, hit, options)) continue;
        if (!Physics::Raycast(c.probeFrom, -up, c.probeReach, hit, options)) continue;
        const Vec3 at = hit.point + up;
        rider.SetPositionAndRotation(at, math::LookRotation(Vec3(p.x - at.x, 0, p.z - at.z)));
        return true;
    }
    return false;
}

// ---- cameras ----------------------------------------------------------------------------------

GameObject* WheeledVehicle::MainCameraObject() {
    Camera* c = Camera::Main();
    return c ? c->gameObject : nullptr;
}

void WheeledVehicle::CameraFree() {
    GameObject* cam = MainCameraObject();
    if (!cam) return;
    for (auto* fps : cam->GetComponents<VehicleFPSCam>()) Destroy(fps);
    for (auto* tps : cam->GetComponents<VehicleTPSCam>()) Destroy(tps);
    cam->transform.SetParent(nullptr, true);
}

void WheeledVehicle::ToggleView() {
    if (state != 1) return;
    GameObject* cam = MainCameraObject();
    if (cam && cam->GetComponent<VehicleTPSCam>()) FirstPerson();
    else ThirdPerson();
}

// ---- reset --------------------------------------------------------------------------------------

void WheeledVehicle::ResetPosition() {
    // A delivery vehicle goes back to its depot instead. Called on that component alone: a
    // message to the object would come back here.
    if (auto* depot = gameObject->GetComponent<VehicleDepot>()) {
        depot->ResetPosition();
        return;
    }
    if (glm::length(transform->Position() - kSpawnPoint) <= 1) return;
    if (rb) rb->SetVelocity(Vec3(0));
    transform->SetPositionAndRotation(kSpawnPoint, math::Euler(kSpawnEuler));
    SendToTouch("SaveButton1Transparence");
}

}  // namespace kal
