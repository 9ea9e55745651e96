// Sections: lookup · visible wheels · dismount place · cameras · description
#include "game/vehicles/Car.h"

#include <iterator>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/CarFPSCam.h"
#include "game/vehicles/CarTPSCam.h"

namespace kal {

// ---- lookup -----------------------------------------------------------------------------------

void Car::WakeModel(bool& missing) {
    motorcycleAnimator = ChildComponent<Animator>("Car1", missing);
    playerAnimator = ChildComponent<Animator>("Human1", missing);
    frontLeftVisualWheel = Child("Car1/Armature/Bone/Bone.004", missing);
    frontRightVisualWheel = Child("Car1/Armature/Bone/Bone.005", missing);
    backLeftVisualWheel = Child("Car1/Armature/Bone/Bone.003", missing);
    backRightVisualWheel = Child("Car1/Armature/Bone/Bone.006", missing);
    if (GameObject* eye = Child("CamPos", missing)) camPosRotation = eye->transform.LocalRotation();
}

// ---- visible wheels -----------------------------------------------------------------------------

static void FollowWheel(WheelCollider* physics, GameObject* visible) {
    if (!physics || !visible) return;
    Vec3 position;
    Quat rotation;
    physics->GetWorldPose(position, rotation);
    visible->transform.SetPositionAndRotation(position, rotation);
}

void Car::ApplyVisualFrontSuspension() {
    FollowWheel(frontLeftWheelCollider.Get(), frontLeftVisualWheel.Get());
    FollowWheel(frontRightWheelCollider.Get(), frontRightVisualWheel.Get());
}

void Car::ApplyVisualBackSuspension() {
    FollowWheel(backLeftWheelCollider.Get(), backLeftVisualWheel.Get());
    FollowWheel(backRightWheelCollider.Get(), backRightVisualWheel.Get());
}

// ---- dismount place ---------------------------------------------------------------------------

// One unit beyond the left side, the right side, the back or the front of the body (the local
// scale of "Cube"), where nothing stands within 2 units of that side and ground lies within a unit
// below the car's origin; else on the roof, one unit above the top of the body, turned as it sat.
// The small offsets of the side checks are along the world axes.
void Car::PutRiderDown(Transform& rider) {
    const Vec3 size = colliderMesh ? colliderMesh->transform.LocalScale() : Vec3(0);
    const Vec3 p = transform->Position();
    const Vec3 r = transform->Right();
    const Vec3 f = transform->Forward();
    const Vec3 u(0, 1, 0);
    const Vec3 left = p - size.x / 2 * r, right = p + size.x / 2 * r;
    const Vec3 back = p - size.z / 2 * f, front = p + size.z / 2 * f;
    const DismountCandidate candidates[] = {
        {left + Vec3(0.02f, 0, 0), -r, 2, left - r + u, 2},
        {right - Vec3(0.02f, 0, 0), r, 2, right + r + u, 2},
        {back + Vec3(0, 0, 0.02f), -f, 2, back - f + u, 2},
        {front - Vec3(0, 0, 0.02f), f, 2, front + f + u, 2},
    };
    if (PutRiderAtFirstFree(rider, candidates, std::size(candidates))) return;
    // The top of the body, from the centre of "Cube": a car's origin stands at the height the
    // world places vehicles at (0.698 above the road), below the middle of a car body.
    const float centreY = colliderMesh ? colliderMesh->transform.Position().y : p.y;
    rider.SetPosition(Vec3(p.x, centreY + size.y / 2 + 1, p.z));
}

// ---- cameras ----------------------------------------------------------------------------------

void Car::FirstPerson() { FirstPersonWith<CarFPSCam, CarTPSCam>(this); }
void Car::ThirdPerson() { ThirdPersonWith<CarFPSCam, CarTPSCam>(); }

// ---- description ------------------------------------------------------------------------------

void Car::Describe(TypeBuilder<Car>& t) { DescribeDriving(t); }

}  // namespace kal
