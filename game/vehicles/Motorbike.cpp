// Sections: lookup and rest geometry · physics step · visuals · states · cameras · reset · description
#include "game/vehicles/Motorbike.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/vehicles/MotorbikeFPSCam.h"
#include "game/vehicles/MotorbikeTPSCam.h"

namespace kal {

namespace {

constexpr const char* kBones = "RotZ/RotX/Motorcycle1/Armature/Bone.016";
const Vec3 kRootParked{90, 340, 0};
const Vec3 kRootRiding{90, 0, 0};
const Vec3 kSteerParked{18.1f, 142.9f, 166.8f};
const Vec3 kSteerRiding{22.2f, 180, 180};

GameObject* Child(Transform& t, const std::string& path, bool& missing) {
    Transform* c = t.Find(path);
    if (!c) {
        log::Error("motorbike \"" + t.gameObject->name + "\" has no child \"" + path + "\"");
        missing = true;
        return nullptr;
    }
    return c->gameObject;
}

template <class T>
T* ChildComponent(Transform& t, const std::string& path, bool& missing) {
    GameObject* go = Child(t, path, missing);
    return go ? go->GetComponent<T>() : nullptr;
}

Vec2 BlendToZero(const Vec2& v, float t) { return Vec2(math::Blend(v.x, 0, t), math::Blend(v.y, 0, t)); }

GameObject* MainCameraObject() {
    Camera* c = Camera::Main();
    return c ? c->gameObject : nullptr;
}

void SendToTouch(const char* message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

}  // namespace

// ---- lookup and rest geometry -------------------------------------------------------------------

void Motorbike::ApplyTuning(const VehicleTuning& t) {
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

void Motorbike::Awake() {
    if (GameObject* go = GameObject::Find("InputManager")) inputManager = go->GetComponent<InputManager>();
    ApplyTuning(VehicleTuning{});
    FindParts();
    CaptureRestGeometry();
    ApplyParkedPose();
    control = true;
}

void Motorbike::FindParts() {
    Transform& t = *transform;
    const std::string bones = kBones;
    bool missing = false;
    trigger = GetComponent<BoxCollider>();
    rb = GetComponent<Rigidbody>();
    colliderMesh = Child(t, "Cube", missing);
    wheels = Child(t, "Wheels", missing);
    frontLeftWheelCollider = ChildComponent<WheelCollider>(t, "Wheels/FrontLeftWheel", missing);
    frontRightWheelCollider = ChildComponent<WheelCollider>(t, "Wheels/FrontRightWheel", missing);
    backLeftWheelCollider = ChildComponent<WheelCollider>(t, "Wheels/BackLeftWheel", missing);
    backRightWheelCollider = ChildComponent<WheelCollider>(t, "Wheels/BackRightWheel", missing);
    frontMidleWheel = Child(t, "Wheels/FrontMidleWheel", missing);
    backMidleWheel = Child(t, "Wheels/BackMidleWheel", missing);
    rotZ = Child(t, "RotZ", missing);
    wheelieObj = Child(t, "RotZ/RotX", missing);
    motorcycleAnimator = ChildComponent<Animator>(t, "RotZ/RotX/Motorcycle1", missing);
    playerAnimator = ChildComponent<Animator>(t, "RotZ/RotX/Human1", missing);
    root = Child(t, bones, missing);
    steer = Child(t, bones + "/Bone/Bone.003", missing);
    frontVisualSuspension = Child(t, bones + "/Bone/Bone.003/Bone.018/Bone.004", missing);
    frontVisualWheel = Child(t, bones + "/Bone/Bone.003/Bone.018/Bone.004/Bone.005", missing);
    backVisualSuspension = Child(t, bones + "/Bone/Bone.001", missing);
    backVisualWheel = Child(t, bones + "/Bone/Bone.001/Bone.002", missing);
    if (!trigger || !rb) log::Error("motorbike \"" + Name() + "\" needs a BoxCollider and a Rigidbody on its object");
}

void Motorbike::CaptureRestGeometry() {
    if (frontMidleWheel) defaultFrontMidleWheelPosY = frontMidleWheel->transform.LocalPosition().y;
    if (frontVisualSuspension) {
        defaultFrontVisualSuspensionPosY = frontVisualSuspension->transform.LocalPosition().y;
        if (Transform* parent = frontVisualSuspension->transform.Parent())
            if (Transform* head = parent->Parent()) frontVisualSuspensionAngle = head->LocalEulerAngles().x;
    }
    if (backMidleWheel) {
        float pivotY = backMidleWheel->transform.Position().y;
        if (backVisualSuspension)
            if (Transform* parent = backVisualSuspension->transform.Parent()) pivotY = parent->Position().y;
        defaultBackMidleWheelPosY =
            backMidleWheel->transform.LocalPosition().y + (pivotY - backMidleWheel->transform.Position().y);
    }
}

void Motorbike::ApplyParkedPose() {
    if (root) root->transform.SetLocalEulerAngles(kRootParked);
    if (steer) steer->transform.SetLocalEulerAngles(kSteerParked);
}

void Motorbike::ApplyRidingPose() {
    if (root) root->transform.SetLocalEulerAngles(kRootRiding);
    if (steer) steer->transform.SetLocalEulerAngles(kSteerRiding);
}

// ---- physics step -------------------------------------------------------------------------------

void Motorbike::FixedUpdate() {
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
    LeanAndUpright(dt);
    if (Rigidbody* body = rb.Get())
        body->constraints = grounded ? RigidbodyConstraints::FreezeRotationZ : RigidbodyConstraints::FreezeRotation;
    EngineSound(dt);
    ApplyVisualSteer();
    ApplyVisualFrontSuspension();
    ApplyVisualBackSuspension();
    ApplyWheelie();
    Buttons(dt);
}

void Motorbike::ReadInput(float dt) {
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

void Motorbike::SetBackTorque(float motor, float brake) {
    for (WheelCollider* w : {backLeftWheelCollider.Get(), backRightWheelCollider.Get()})
        if (w) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
        }
}

void Motorbike::DriveAndBrake(float dt) {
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
    // A NaN throttle falls through every branch: no torque, the brake as it was.
    if (breakForce && grounded && body) body->SetVelocity(math::Blend(body->Velocity(), Vec3(0), dt));
    SetBackTorque(torque, breakForce ? maxBreakForce : 0);
}

void Motorbike::SteerAndCap(float dt) {
    const float steerMax =
        math::Clamp(maxSteeringAngle - maxSteeringAngle * (motorcycleVelocity / steeringAngleHandleVelocity),
                    minSteeringAngle, maxSteeringAngle);
    steering = steerMax * leftAxis.x;
    for (WheelCollider* w : {frontLeftWheelCollider.Get(), frontRightWheelCollider.Get()})
        if (w) w->steerAngle = steering;

    const float target = math::Clamp(maxForwardVelocity - maxForwardVelocity * std::abs(leftAxis.x),
                                     minSteeringForwardVelocity, maxForwardVelocity);
    steeringForwardVelocityLimit = math::Blend(steeringForwardVelocityLimit, target, dt);
    if (grounded)
        if (Rigidbody* body = rb.Get())
            body->SetVelocity(math::ClampLength(body->Velocity(), steeringForwardVelocityLimit));
}

void Motorbike::LeanAndUpright(float dt) {
    if (GameObject* pivot = rotZ.Get()) {
        const float leanMax = math::Clamp(maxLeftRightAngle * (motorcycleVelocity / leftRightAngleHandleVelocity),
                                          minLeftRightAngle, maxLeftRightAngle);
        Transform& p = pivot->transform;
        const Vec3 e = p.LocalEulerAngles();
        const Quat target = math::Euler(e.x, e.y, -leanMax * leftAxis.x);
        const InputManager* in = inputManager.Get();
        const float k = (!in || in->axis1 == 0) ? 5.0f : 100.0f;
        p.SetLocalRotation(math::RotationBlend(p.LocalRotation(), target, k * dt));
    }
    const Vec3 e = transform->LocalEulerAngles();
    transform->SetLocalRotation(math::RotationBlend(transform->LocalRotation(), math::Euler(e.x, e.y, 0), 5 * dt));
}

void Motorbike::EngineSound(float dt) {
    const float pitch = math::Clamp(motorcycleVelocity * maxSoundPitch / maxForwardVelocity, 0, maxSoundPitch) + 0.5f +
                        0.25f * std::abs(wheelie);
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

void Motorbike::Buttons(float dt) {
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
void Motorbike::Update() {
    const InputManager* in = inputManager.Get();
    const bool held = in && in->button4Stay;
    const bool pressed = held && !viewButtonHeld_;
    viewButtonHeld_ = held;
    if (pressed && state == 1 && control) ToggleView();
}

// ---- visuals ------------------------------------------------------------------------------------

void Motorbike::ApplyVisualSteer() {
    const float s = steering / 100 + 0.5f;
    if (Animator* a = motorcycleAnimator.Get()) a->SetFloat("Steer", s);
    if (Animator* a = playerAnimator.Get()) {
        a->SetFloat("Steer", s);
        a->SetFloat("Move", math::Clamp(motorcycleVelocity, -1, 1));
    }
}

// Puts `marker` halfway between the two wheels' world poses and gives its rise above the rest
// height `restY` (in the bike's frame). False when a part is missing.
static bool PlaceMidWheel(WheelCollider* l, WheelCollider* r, GameObject* marker, float restY, float& dy) {
    if (!l || !r || !marker) return false;
    Vec3 lp, rp;
    Quat lq, rq;
    l->GetWorldPose(lp, lq);
    r->GetWorldPose(rp, rq);
    marker->transform.SetPositionAndRotation((lp + rp) * 0.5f, rq);
    dy = marker->transform.LocalPosition().y - restY;
    return true;
}

void Motorbike::ApplyVisualFrontSuspension() {
    float dy = 0;
    if (!PlaceMidWheel(frontLeftWheelCollider.Get(), frontRightWheelCollider.Get(), frontMidleWheel.Get(),
                       defaultFrontMidleWheelPosY, dy))
        return;
    if (GameObject* fork = frontVisualSuspension.Get())
        fork->transform.SetLocalPosition(
            Vec3(0, defaultFrontVisualSuspensionPosY - dy / std::cos(frontVisualSuspensionAngle * math::kDeg2Rad), 0));
    if (GameObject* wheel = frontVisualWheel.Get())
        wheel->transform.Rotate(Vec3(100 * motorcycleVelocity * Time::deltaTime, 0, 0));
}

void Motorbike::ApplyVisualBackSuspension() {
    float dy = 0;
    if (!PlaceMidWheel(backLeftWheelCollider.Get(), backRightWheelCollider.Get(), backMidleWheel.Get(),
                       defaultBackMidleWheelPosY, dy))
        return;
    GameObject* arm = backVisualSuspension.Get();
    GameObject* wheel = backVisualWheel.Get();
    if (arm && wheel) {
        const float len = glm::length(wheel->transform.Position() - arm->transform.Position());
        const float c = math::Clamp(dy, -len, len);
        const float w = std::sqrt(len * len - c * c);
        arm->transform.SetLocalRotation(math::LookRotation(Vec3(0, -dy, w), Vec3(0, 1, 0)));
        arm->transform.Rotate(Vec3(-90, 0, 0));
    }
    if (wheel) wheel->transform.Rotate(Vec3(100 * motorcycleVelocity * Time::deltaTime, 0, 0));
}

void Motorbike::ApplyWheelie() {
    const InputManager* in = inputManager.Get();
    const bool keyboard = in && in->inputType && *in->inputType == InputManager::kKeyboard;
    const bool permitted = !keyboard || (in->button13Stay && in->button20Stay);
    const bool asked = permitted && rightAxis.y < 0 && leftAxis.y > 0;
    float target = 0;
    float factor = 5 * Time::deltaTime;
    if (asked && motorcycleVelocity > 2) {
        target = -1;
        factor = Time::deltaTime * std::abs(rightAxis.y) * leftAxis.y;
    }
    wheelie = math::Blend(wheelie, target, factor);
    if (GameObject* pivot = wheelieObj.Get()) pivot->transform.SetLocalEulerAngles(Vec3(45 * wheelie, 0, 0));
}

// ---- states -------------------------------------------------------------------------------------

void Motorbike::SetState1() {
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

void Motorbike::SetState0() {
    if (!grounded || motorcycleVelocity > 0.1f || motorcycleVelocity < -0.1f) return;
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
    PutRiderDown();
    SendToTouch("HideButton1");
    SendToTouch("HideViewButton");
}

// Detaches the rider where it sat and looks for a free, grounded spot on the left, right,
// behind or in front. The side checks see solid colliders only and never the bike itself.
void Motorbike::PutRiderDown() {
    Transform* riderT = transform->Find("Player");
    if (!riderT) return;
    GameObject* rider = riderT->gameObject;
    riderT->SetParent(nullptr, true);
    rider->SetActive(true);

    const Vec3 p = transform->Position();
    const Vec3 r = transform->Right();
    const Vec3 f = transform->Forward();
    const Vec3 u(0, 1, 0);
    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = rb.Get();
    struct Candidate {
        Vec3 side;
        Vec3 probeFrom;
    };
    const Candidate candidates[] = {{-r, p - r + u}, {r, p + r + u}, {-f, p - 1.7f * f + u}, {f, p + 1.7f * f + u}};
    for (const Candidate& c : candidates) {
        RaycastHit hit;
        if (Physics::Raycast(p, c.side, 1, hit, options)) continue;
        if (!Physics::Raycast(c.probeFrom, -u, 5, hit, options)) continue;
        const Vec3 at = hit.point + u;
        riderT->SetPositionAndRotation(at, math::LookRotation(Vec3(p.x - at.x, 0, p.z - at.z)));
        return;
    }
}

// ---- cameras ------------------------------------------------------------------------------------

void Motorbike::FirstPerson() {
    GameObject* cam = MainCameraObject();
    if (!cam) return;
    if (auto* tps = cam->GetComponent<MotorbikeTPSCam>()) Destroy(tps);
    if (!cam->GetComponent<MotorbikeFPSCam>()) cam->AddComponent<MotorbikeFPSCam>()->motorcycle = this;
}

void Motorbike::ThirdPerson() {
    GameObject* cam = MainCameraObject();
    if (!cam) return;
    if (auto* fps = cam->GetComponent<MotorbikeFPSCam>()) Destroy(fps);
    if (!cam->GetComponent<MotorbikeTPSCam>()) cam->AddComponent<MotorbikeTPSCam>()->motorcycle = gameObject;
}

void Motorbike::CameraFree() {
    GameObject* cam = MainCameraObject();
    if (!cam) return;
    if (auto* fps = cam->GetComponent<MotorbikeFPSCam>()) Destroy(fps);
    if (auto* tps = cam->GetComponent<MotorbikeTPSCam>()) Destroy(tps);
    cam->transform.SetParent(nullptr, true);
}

void Motorbike::ToggleView() {
    if (state != 1) return;
    GameObject* cam = MainCameraObject();
    if (cam && cam->GetComponent<MotorbikeTPSCam>()) FirstPerson();
    else ThirdPerson();
}

void Motorbike::SetEngineSounds(bool on) {
    if (sound1) sound1->SetEnabled(on);
    if (sound2) sound2->SetEnabled(on);
}

// ---- reset --------------------------------------------------------------------------------------

void Motorbike::ResetPosition() {
    // A delivery bike goes back to its depot instead. Called on that component alone: a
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

// ---- description --------------------------------------------------------------------------------

void Motorbike::Describe(TypeBuilder<Motorbike>& t) {
    t.Field("smoothJoystickLeftAxisX", &Motorbike::smoothJoystickLeftAxisX)
        .Field("maxForwardVelocity", &Motorbike::maxForwardVelocity)
        .Field("maxSoundPitch", &Motorbike::maxSoundPitch)
        .Field("engineSoundVolume", &Motorbike::engineSoundVolume)
        .Field("sound1", &Motorbike::sound1)
        .Field("sound2", &Motorbike::sound2)
        .Field("horn", &Motorbike::horn)
        .Field("state", &Motorbike::state)
        .Field("control", &Motorbike::control)
        .Method("SetState0", &Motorbike::SetState0)
        .Method("SetState1", &Motorbike::SetState1)
        .Method("FirstPerson", &Motorbike::FirstPerson)
        .Method("ThirdPerson", &Motorbike::ThirdPerson)
        .Method("CameraFree", &Motorbike::CameraFree)
        .Method("ResetPosition", &Motorbike::ResetPosition)
        .Method("ToggleView", &Motorbike::ToggleView)
        .Method("ApplyVisualSteer", &Motorbike::ApplyVisualSteer)
        .Method("ApplyVisualFrontSuspension", &Motorbike::ApplyVisualFrontSuspension)
        .Method("ApplyVisualBackSuspension", &Motorbike::ApplyVisualBackSuspension)
        .Method("ApplyWheelie", &Motorbike::ApplyWheelie);
}

}  // namespace kal
