/*
 * Registers the delivery component types with the engine in a single call; a component type added
 * to this feature needs its own line in the function below.
 */
#include "game/delivery/DeliveryComponents.h"

#include "engine/core/Reflection.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryAdressPanel.h"
#include "game/delivery/DeliveryFinishPanel.h"
#include "game/delivery/DeliveryMarker.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/delivery/DeliveryRestartPanel.h"

namespace kal {

void RegisterDeliveryComponents() {
    RegisterComponent<Delivery>();
    RegisterComponent<DeliveryPanel>();
    RegisterComponent<DeliveryAdressPanel>();
    RegisterComponent<DeliveryFinishPanel>();
    RegisterComponent<DeliveryRestartPanel>();
    RegisterComponent<DeliveryMarker>();
}

}  // namespace kal
