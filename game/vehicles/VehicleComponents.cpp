#include "game/vehicles/VehicleComponents.h"

#include "engine/core/Reflection.h"
#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Player.h"

namespace kal {

void RegisterVehicleComponents() {
    RegisterComponent<Player>();
    RegisterComponent<DoorTrigger>();
    RegisterComponent<Door>();
}

}  // namespace kal
