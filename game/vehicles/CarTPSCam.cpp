/*
 * Describes the type wholly through the base's DescribeChase, adding nothing of its own.
 */
#include "game/vehicles/CarTPSCam.h"

namespace kal {

void CarTPSCam::Describe(TypeBuilder<CarTPSCam>& t) { DescribeChase(t); }

}  // namespace kal
