// A car: the component on every car object (tag "Car", unique name).
//
// It drives with the shared core (WheeledVehicle) exactly as the motorbike does, on four physics
// wheels: the front pair steers, the back pair drives and brakes. What is its own: no lean and no
// wheelie; its four visible wheels take the world poses of the physics wheels every physics step
// (the steering and the spin come with the pose); the dismounting driver is put down one unit
// beyond the side, back or front of the body, whose size is the local scale of "Cube", and on
// the roof when no side is free; and it drives with CarFPSCam and CarTPSCam.
//
// The template provides, below the car object: "Cube" (solid body shape while driven, its local
// scale the body size), "Wheels" with the four physics wheels, "Car1" (the car model with its
// animator; "Steer" turns the steering wheel), its visible wheels "Car1/Armature/Bone/Bone.004"
// (front left), "Bone.005" (front right), "Bone.003" (back left) and "Bone.006" (back right),
// "Human1" (the driver, with "Steer" and "Move"), and "CamPos" (the driver's eye point).
#pragma once

#include "game/vehicles/WheeledVehicle.h"

namespace kal {

class Car : public WheeledVehicle {
    KAL_COMPONENT(Car)
public:
    Ref<GameObject> frontLeftVisualWheel;
    Ref<GameObject> frontRightVisualWheel;
    Ref<GameObject> backLeftVisualWheel;
    Ref<GameObject> backRightVisualWheel;
    // The authored tilt of "CamPos", kept when the car wakes: the first-person view moves it onto
    // the camera and leaves "CamPos" unturned, and takes it from here on every ride.
    Quat camPosRotation{1, 0, 0, 0};

    void ApplyVisualFrontSuspension() override;
    void ApplyVisualBackSuspension() override;

    void FirstPerson() override;
    void ThirdPerson() override;

    static void Describe(TypeBuilder<Car>& t);

protected:
    const char* Kind() const override { return "car"; }
    void WakeModel(bool& missing) override;
    void PutRiderDown(Transform& rider) override;
};

}  // namespace kal
