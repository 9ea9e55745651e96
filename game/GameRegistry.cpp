/*
 * Calls the registration function of each game subsystem in turn: input, shell, save data,
 * vehicles, garage, delivery and world. A new subsystem needs its header and its call added here.
 */
#include "game/GameRegistry.h"

#include "game/delivery/DeliveryComponents.h"
#include "game/garage/GarageComponents.h"
#include "game/input/InputComponents.h"
#include "game/save/Database.h"
#include "game/shell/ShellComponents.h"
#include "game/vehicles/VehicleComponents.h"
#include "game/world/WorldComponents.h"

namespace kal {

void RegisterGameComponents() {
    // Each subsystem registers its components here.
    RegisterInputComponents();
    RegisterShellComponents();
    RegisterSaveDataComponents();
    RegisterVehicleComponents();
    RegisterGarageComponents();
    RegisterDeliveryComponents();
    RegisterWorldComponents();
}

}  // namespace kal
