/*
 * Makes the vehicle, door and on-foot player components known to the engine's reflection in a
 * single call. The headers are all needed because each registration instantiates a template on the
 * complete class.
 */
#include "game/vehicles/VehicleComponents.h"

#include "engine/core/Reflection.h"
#include "game/vehicles/BlobShadow.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/CarFPSCam.h"
#include "game/vehicles/CarTPSCam.h"
#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Footsteps.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/MotorbikeFPSCam.h"
#include "game/vehicles/MotorbikeTPSCam.h"
#include "game/vehicles/Player.h"
#include "game/vehicles/VehicleLights.h"
#include "game/vehicles/VehicleSounds.h"

namespace kal {

// A new component needs both its include and a line here. The shared bases, such as
// WheeledVehicle, are not registered themselves; only concrete classes are.
void RegisterVehicleComponents() {
    RegisterComponent<Player>();
    RegisterComponent<DoorTrigger>();
    RegisterComponent<Door>();
    RegisterComponent<Motorbike>();
    RegisterComponent<MotorbikeFPSCam>();
    RegisterComponent<MotorbikeTPSCam>();
    RegisterComponent<Car>();
    RegisterComponent<CarFPSCam>();
    RegisterComponent<CarTPSCam>();
    RegisterComponent<Footsteps>();
    RegisterComponent<VehicleSounds>();
    RegisterComponent<VehicleLights>();
    RegisterComponent<BlobShadow>();
}

}  // namespace kal
