// The car's chase camera: the shared chase camera (VehicleTPSCam) under the car's name for it.
// Car::ThirdPerson puts it on the main camera and sets `motorcycle` to the car's object.
#pragma once

#include "game/vehicles/VehicleTPSCam.h"

namespace kal {

class CarTPSCam : public VehicleTPSCam {
    KAL_COMPONENT(CarTPSCam)
public:
    static void Describe(TypeBuilder<CarTPSCam>& t);
};

}  // namespace kal
