// Registration of the vehicle and player components. Vehicle kinds add their lines to
// RegisterVehicleComponents().
#pragma once

namespace kal {

void RegisterVehicleComponents();

}  // namespace kal
