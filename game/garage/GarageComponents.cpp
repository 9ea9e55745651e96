/*
 * Registers the garage and shop component types with the engine in a single call. The function
 * takes no input, keeps no state and reports no result; it only passes each type to
 * RegisterComponent.
 */
#include "game/garage/GarageComponents.h"

#include "engine/core/Reflection.h"
#include "game/garage/Garage.h"
#include "game/garage/GarageGate.h"
#include "game/garage/GarageGateCleanArea.h"
#include "game/garage/GarageGateTrigger.h"
#include "game/garage/GarageVehicle.h"
#include "game/garage/GarageVehiclesPanel.h"
#include "game/garage/GarageVehiclesPanelItem.h"
#include "game/garage/PriceTag.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehicleBuyPanel.h"
#include "game/garage/ShopVehicleDeliveredPanel.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/garage/ShopVehiclePurchesedPanel.h"
#include "game/garage/ShopVehicleTransactionPanel.h"
#include "game/garage/SignText.h"

namespace kal {

// Each type appears once, and the list matches the component headers included above. A new garage
// or shop component needs both its header and a line here to be registered along with the rest.
void RegisterGarageComponents() {
    RegisterComponent<GarageVehicle>();
    RegisterComponent<GarageVehiclesPanel>();
    RegisterComponent<GarageVehiclesPanelItem>();
    RegisterComponent<Garage>();
    RegisterComponent<GarageGate>();
    RegisterComponent<GarageGateTrigger>();
    RegisterComponent<GarageGateCleanArea>();
    RegisterComponent<ShopVehicle>();
    RegisterComponent<ShopVehiclePanel>();
    RegisterComponent<ShopVehicleBuyPanel>();
    RegisterComponent<ShopVehicleTransactionPanel>();
    RegisterComponent<ShopVehiclePurchesedPanel>();
    RegisterComponent<ShopVehicleDeliveredPanel>();
    RegisterComponent<SignText>();
    RegisterComponent<PriceTag>();
}

}  // namespace kal
