/*
 * Hangs the camera below camRotX, camRotY, cam and the car's eye point, in that order upwards,
 * then turns this rig from the stick in each physics step.
 */
#include "game/vehicles/CarFPSCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Car.h"

namespace kal {

void CarFPSCam::Start() { Build(); }

void CarFPSCam::Build() {
    Car* car = motorcycle.Get();
    if (!car) return;
    Transform* eye = car->transform->Find("CamPos");
    if (!eye) return;
    camPos = eye->gameObject;
    FindRig();
    AttachAtOrigin(*transform, &camRotX->transform);
    transform->SetLocalRotation(car->camPosRotation);
    eye->SetLocalRotation(math::Identity());
    AttachAtOrigin(camRotX->transform, &camRotY->transform);
    AttachAtOrigin(camRotY->transform, &cam->transform);
    AttachAtOrigin(cam->transform, eye);
    built_ = true;
}

void CarFPSCam::FixedUpdate() {
    // Start gives up when the car or its "CamPos" is not there yet, so building is retried here
    // until it succeeds.
    if (!built_) Build();
    const InputManager* in = inputManager.Get();
    if (!built_ || !in) return;
    // An axis4 of 0.5 gives a pitch of -10; -1 would give 20 and is clamped to 0.
    LookToward(70 * in->axis3, math::Clamp(-20 * in->axis4, -20, 0), Time::deltaTime);
}

void CarFPSCam::Describe(TypeBuilder<CarFPSCam>& t) {
    DescribeRig(t);
    t.Field("camPos", &CarFPSCam::camPos).Field("motorcycle", &CarFPSCam::motorcycle);
}

}  // namespace kal
