// Sections: lookup and rest geometry · lean · visuals · dismount place · cameras · description
#include "game/vehicles/Motorbike.h"

#include <cmath>
#include <iterator>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelCollider.h"
#include "game/input/InputManager.h"
#include "game/vehicles/MotorbikeFPSCam.h"
#include "game/vehicles/MotorbikeTPSCam.h"

namespace kal {

namespace {

constexpr const char* kBones = "RotZ/RotX/Motorcycle1/Armature/Bone.016";
// Local Euler angles in degrees. The root's 340 about Y equals -20, so parked and riding differ
// there by a 20 degree turn.
const Vec3 kRootParked{90, 340, 0};
const Vec3 kRootRiding{90, 0, 0};
const Vec3 kSteerParked{18.1f, 142.9f, 166.8f};
const Vec3 kSteerRiding{22.2f, 180, 180};

}  // namespace

// ---- lookup and rest geometry -----------------------------------------------------------------

void Motorbike::WakeModel(bool& missing) {
    const std::string bones = kBones;
    frontMidleWheel = Child("Wheels/FrontMidleWheel", missing);
    backMidleWheel = Child("Wheels/BackMidleWheel", missing);
    rotZ = Child("RotZ", missing);
    wheelieObj = Child("RotZ/RotX", missing);
    motorcycleAnimator = ChildComponent<Animator>("RotZ/RotX/Motorcycle1", missing);
    playerAnimator = ChildComponent<Animator>("RotZ/RotX/Human1", missing);
    root = Child(bones, missing);
    steer = Child(bones + "/Bone/Bone.003", missing);
    frontVisualSuspension = Child(bones + "/Bone/Bone.003/Bone.018/Bone.004", missing);
    frontVisualWheel = Child(bones + "/Bone/Bone.003/Bone.018/Bone.004/Bone.005", missing);
    backVisualSuspension = Child(bones + "/Bone/Bone.001", missing);
    backVisualWheel = Child(bones + "/Bone/Bone.001/Bone.002", missing);
    // A bike's wheels roll against a resistance (tyres, chain, the engine's drag), a fraction of
    // their load: let roll at walking pace it comes to rest on flat ground within a few seconds.
    for (WheelCollider* w : {frontLeftWheelCollider.Get(), frontRightWheelCollider.Get(), backLeftWheelCollider.Get(),
                             backRightWheelCollider.Get()})
        if (w) w->rollingResistance = kRollingResistance;
    // The rest geometry must be read before the parked pose is set: the fork angle it stores comes
    // from the steer bone, whose rotation ApplyParkedPose overwrites.
    CaptureRestGeometry();
    ApplyParkedPose();
}

void Motorbike::CaptureRestGeometry() {
    if (frontMidleWheel) defaultFrontMidleWheelPosY = frontMidleWheel->transform.LocalPosition().y;
    if (frontVisualSuspension) {
        defaultFrontVisualSuspensionPosY = frontVisualSuspension->transform.LocalPosition().y;
        // The fork bone's grandparent is the steer bone; its tilt about X is the fork's rake,
        // which ApplyVisualFrontSuspension needs to turn a vertical rise into travel along the
        // fork.
        if (Transform* parent = frontVisualSuspension->transform.Parent())
            if (Transform* head = parent->Parent()) frontVisualSuspensionAngle = head->LocalEulerAngles().x;
    }
    if (backMidleWheel) {
        float pivotY = backMidleWheel->transform.Position().y;
        if (backVisualSuspension)
            if (Transform* parent = backVisualSuspension->transform.Parent()) pivotY = parent->Position().y;
        // The stored height is that of the swing arm's pivot, not of the wheel: a marker at local
        // 0.3 with the pivot 0.2 above it gives 0.5, so dy is later -0.2 at rest. Without a swing
        // arm the difference is zero and the marker's own height is kept. A world difference is
        // added to a local height here, so the bike should wake upright and unscaled.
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

// ---- lean -------------------------------------------------------------------------------------

// The bike leans in almost at once while steering and comes back upright slowly when the stick
// is let go.
void Motorbike::Lean(float dt) {
    GameObject* pivot = rotZ.Get();
    if (!pivot) return;
    // The permitted lean grows in proportion to speed and is then held between the two limits.
    // With limits of 10 and 40 and a handle velocity of 20, a speed of 10 allows 20 degrees, while
    // standing still allows 10.
    const float leanMax = math::Clamp(maxLeftRightAngle * (motorcycleVelocity / leftRightAngleHandleVelocity),
                                      minLeftRightAngle, maxLeftRightAngle);
    Transform& p = pivot->transform;
    const Vec3 e = p.LocalEulerAngles();
    // Only the Z angle is replaced, so the pivot keeps its own X and Y; the minus sign leans the
    // bike the opposite way in Z to the sign of the stick.
    const Quat target = math::Euler(e.x, e.y, -leanMax * leftAxis.x);
    const InputManager* in = inputManager.Get();
    // The blend weight is k * dt: at a dt of 0.01 it is 1 while steering and 0.05 once the stick
    // is released. A missing input manager counts as released.
    const float k = (!in || in->axis1 == 0) ? 5.0f : 100.0f;
    p.SetLocalRotation(math::RotationBlend(p.LocalRotation(), target, k * dt));
}

// wheelie runs from 0 to -1, so a full wheelie adds 0.25 to the pitch.
float Motorbike::ExtraEnginePitch() const { return 0.25f * std::abs(wheelie); }

// ---- visuals ------------------------------------------------------------------------------------

void Motorbike::ApplyVisuals() {
    WheeledVehicle::ApplyVisuals();
    ApplyWheelie();
}

// Puts `marker` halfway between the two wheels' world poses and gives its rise above the rest
// height `restY` (in the bike's frame). False when a part is missing.
static bool PlaceMidWheel(WheelCollider* l, WheelCollider* r, GameObject* marker, float restY, float& dy) {
    if (!l || !r || !marker) return false;
    Vec3 lp, rp;
    Quat lq, rq;
    l->GetWorldPose(lp, lq);
    r->GetWorldPose(rp, rq);
    // The position is the mean of the pair, but the rotation is the right wheel's alone. The
    // marker has to be placed before dy is read, because reading its local position is what
    // converts the world height into the bike's frame.
    marker->transform.SetPositionAndRotation((lp + rp) * 0.5f, rq);
    dy = marker->transform.LocalPosition().y - restY;
    return true;
}

void Motorbike::ApplyVisualFrontSuspension() {
    float dy = 0;
    if (!PlaceMidWheel(frontLeftWheelCollider.Get(), frontRightWheelCollider.Get(), frontMidleWheel.Get(),
                       defaultFrontMidleWheelPosY, dy))
        return;
    // The fork slides along a tilted axis, so to cover a vertical dy it must travel dy /
    // cos(angle): 0.05 at 25 degrees needs about 0.055. The angle has to stay well short of 90,
    // where the cosine reaches zero. The position is set from the rest height each time, so no
    // error builds up.
    if (GameObject* fork = frontVisualSuspension.Get())
        fork->transform.SetLocalPosition(
            Vec3(0, defaultFrontVisualSuspensionPosY - dy / std::cos(frontVisualSuspensionAngle * math::kDeg2Rad), 0));
    // The spin is for show and follows the bike's speed, not the wheel colliders: a speed of 10
    // over 0.02 seconds turns the wheel by 20 degrees.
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
        // The arm is the long side of a right triangle whose upright side is dy. For a length of
        // 0.5 and a dy of -0.3 the level side is 0.4. Clamping to the arm's length keeps the
        // square root's argument from going negative when the wheel pair moves further than the
        // arm can reach.
        const float len = glm::length(wheel->transform.Position() - arm->transform.Position());
        const float c = math::Clamp(dy, -len, len);
        const float w = std::sqrt(len * len - c * c);
        arm->transform.SetLocalRotation(math::LookRotation(Vec3(0, -dy, w), Vec3(0, 1, 0)));
        // LookRotation aims the Z axis; this quarter turn brings the bone's Y axis onto that line
        // instead. It does not add up over frames, since the rotation was set afresh just before.
        arm->transform.Rotate(Vec3(-90, 0, 0));
    }
    if (wheel) wheel->transform.Rotate(Vec3(100 * motorcycleVelocity * Time::deltaTime, 0, 0));
}

void Motorbike::ApplyWheelie() {
    const InputManager* in = inputManager.Get();
    const bool keyboard = in && in->inputType && *in->inputType == InputManager::kKeyboard;
    // The keyboard has to hold two extra buttons for a wheelie; other sources need only the stick
    // and throttle test below.
    const bool permitted = !keyboard || (in->button13Stay && in->button20Stay);
    const bool asked = permitted && rightAxis.y < 0 && leftAxis.y > 0;
    float target = 0;
    float factor = 5 * Time::deltaTime;
    if (asked && motorcycleVelocity > 2) {
        target = -1;
        // Raising is scaled by both inputs: full stick and full throttle give a weight of dt, half
        // of each a quarter of that. Letting go uses 5 * dt, so the front comes down at least five
        // times as readily as it rises.
        factor = Time::deltaTime * std::abs(rightAxis.y) * leftAxis.y;
    }
    wheelie = math::Blend(wheelie, target, factor);
    if (GameObject* pivot = wheelieObj.Get()) pivot->transform.SetLocalEulerAngles(Vec3(45 * wheelie, 0, 0));
}

// ---- dismount place ---------------------------------------------------------------------------

// Left, right, behind or in front, within a unit of the bike's centre; with no free side, or no
// ground within 4 units below, the rider stays where it sat.
void Motorbike::PutRiderDown(Transform& rider) {
    const Vec3 p = transform->Position();
    const Vec3 r = transform->Right();
    const Vec3 f = transform->Forward();
    const Vec3 u(0, 1, 0);
    // The order is the order of preference. Each place is lifted one unit along world up, even on
    // a leaning bike, so a reach of 5 ends 4 below the centre. The places behind and in front lie
    // 1.7 units out, those at the sides 1.
    const DismountCandidate candidates[] = {
        {p, -r, 1, p - r + u, 5},
        {p, r, 1, p + r + u, 5},
        {p, -f, 1, p - 1.7f * f + u, 5},
        {p, f, 1, p + 1.7f * f + u, 5},
    };
    PutRiderAtFirstFree(rider, candidates, std::size(candidates));
}

// ---- cameras ----------------------------------------------------------------------------------

void Motorbike::FirstPerson() { FirstPersonWith<MotorbikeFPSCam, MotorbikeTPSCam>(this); }
void Motorbike::ThirdPerson() { ThirdPersonWith<MotorbikeFPSCam, MotorbikeTPSCam>(); }

// ---- description ------------------------------------------------------------------------------

void Motorbike::Describe(TypeBuilder<Motorbike>& t) {
    DescribeDriving(t);
    // The bone and marker references are not registered here; WakeModel finds them by path, so
    // renaming a bone means changing its path there.
    t.Method("ApplyWheelie", &Motorbike::ApplyWheelie);
}

}  // namespace kal
