/*
 * Registers the motorbike's chase camera using only the shared chase description.
 */
#include "game/vehicles/MotorbikeTPSCam.h"

namespace kal {

void MotorbikeTPSCam::Describe(TypeBuilder<MotorbikeTPSCam>& t) { DescribeChase(t); }

}  // namespace kal
