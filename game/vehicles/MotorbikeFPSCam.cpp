/*
 * Carries the main camera at the rider's eye on the bike's wheelie pivot. Build hangs the look rig
 * and two eye markers there once the bike is known; FixedUpdate then blends the eye between the
 * markers and passes the stick to the rig. Until Build succeeds, each physics step tries it again.
 */
#include "game/vehicles/MotorbikeFPSCam.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Motorbike.h"

namespace kal {

namespace {

const Quat kSeatedRotation{0.9881433f, 0.1535348f, 0, 0};   // w, x, y, z: about 17.66 degrees down
const Quat kWheelieRotation{0.9414706f, 0.3370952f, 0, 0};  // about 39.40 degrees down
const Vec3 kWheeliePosition{0, 1, 0.8f};

}  // namespace

float MotorbikeFPSCam::SeatForward(const std::string& bikeName) {
    if (bikeName == "MT1" || bikeName == "MT0001Delivery") return 0.79f;
    if (bikeName == "MT3") return 0.8516056f;
    return 0.7516056f;
}

void MotorbikeFPSCam::Start() { Build(); }

void MotorbikeFPSCam::Build() {
    Motorbike* bike = motorcycle.Get();
    if (!bike) return;
    Transform* pivot = bike->transform->Find("RotZ/RotX");
    if (!pivot) return;
    FindRig();
    // The rig is linked from the inside out, giving the chain pivot, cam, camRotY, camRotX, this
    // object.
    AttachAtOrigin(*transform, &camRotX->transform);
    AttachAtOrigin(camRotX->transform, &camRotY->transform);
    AttachAtOrigin(camRotY->transform, &cam->transform);
    AttachAtOrigin(cam->transform, pivot);

    World& world = *gameObject->world;
    fpsCam1 = FindOrCreate(world, "FpsCam1");
    fpsCam2 = FindOrCreate(world, "FpsCam2");
    // Sharing cam's parent puts the markers in cam's frame, so their local positions can be copied
    // straight onto it.
    fpsCam1->transform.SetParent(cam->transform.Parent(), false);
    fpsCam2->transform.SetParent(cam->transform.Parent(), false);
    fpsCam1->transform.SetLocalPosition(Vec3(0, kSeatHeight, SeatForward(bike->Name())));
    fpsCam1->transform.SetLocalRotation(kSeatedRotation);
    fpsCam2->transform.SetLocalPosition(kWheeliePosition);
    fpsCam2->transform.SetLocalRotation(kWheelieRotation);
    built_ = true;
}

void MotorbikeFPSCam::FixedUpdate() {
    if (!built_) Build();
    Motorbike* bike = motorcycle.Get();
    if (!built_ || !bike || !cam || !camRotY || !camRotX || !fpsCam1 || !fpsCam2) return;
    const float dt = Time::deltaTime;
    const float a = std::abs(bike->wheelie);
    // Rotation goes to the innermost node and position to the outermost, leaving the two look
    // nodes between them. At a wheelie of -0.5 and the default seat, the eye sits at about y
    // 1.011, z 0.776.
    transform->SetLocalRotation(
        math::RotationBlend(fpsCam1->transform.LocalRotation(), fpsCam2->transform.LocalRotation(), a));
    cam->transform.SetLocalPosition(
        math::Blend(fpsCam1->transform.LocalPosition(), fpsCam2->transform.LocalPosition(), a));

    const InputManager* in = inputManager.Get();
    if (!in) return;
    // Outside the gesture, an axis4 of 0.5 gives a pitch of -22.5, which is upward; -1 would give
    // 45 and is clamped to 0.
    if (in->axis2 > 0 && in->axis4 < 0) LookToward(0, 0, dt);
    else LookToward(45 * in->axis3, math::Clamp(-45 * in->axis4, -45, 0), dt);
}

void MotorbikeFPSCam::Describe(TypeBuilder<MotorbikeFPSCam>& t) {
    DescribeRig(t);
    t.Field("fpsCam1", &MotorbikeFPSCam::fpsCam1)
        .Field("fpsCam2", &MotorbikeFPSCam::fpsCam2)
        .Field("motorcycle", &MotorbikeFPSCam::motorcycle);
}

}  // namespace kal
