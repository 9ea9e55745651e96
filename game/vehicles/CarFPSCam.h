// The driver's-eye view of a car, on the main camera's object while first-person is chosen.
//
// It hangs the shared look rig (VehicleFPSCam) from the car's fixed eye point "CamPos": the eye
// never moves relative to the car. The eye point's authored tilt goes onto the camera (and
// "CamPos" is left unturned), taken from the car's `camPosRotation` so that every ride and every
// return from the chase view shows the same tilt. Every physics step the right stick looks up
// to 70 degrees left and right and up to 20 degrees up, never down.
//
// Set `motorcycle` right after adding the component (Car::FirstPerson does).
#pragma once

#include "game/vehicles/VehicleFPSCam.h"

namespace kal {

class Car;

class CarFPSCam : public VehicleFPSCam {
    KAL_COMPONENT(CarFPSCam)
public:
    Ref<GameObject> camPos;
    Ref<Car> motorcycle;

    void Start() override;
    void FixedUpdate() override;

    static void Describe(TypeBuilder<CarFPSCam>& t);

private:
    bool built_ = false;
    void Build();
};

}  // namespace kal
