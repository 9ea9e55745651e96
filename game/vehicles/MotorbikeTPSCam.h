// The motorbike's chase camera: the shared chase camera (VehicleTPSCam) under the motorbike's
// name for it. Motorbike::ThirdPerson puts it on the main camera and sets `motorcycle`.
#pragma once

#include "game/vehicles/VehicleTPSCam.h"

namespace kal {

class MotorbikeTPSCam : public VehicleTPSCam {
    KAL_COMPONENT(MotorbikeTPSCam)
public:
    static void Describe(TypeBuilder<MotorbikeTPSCam>& t);
};

}  // namespace kal
