#include "game/garage/ShopVehicleDeliveredPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageShared.h"
#include "game/save/Constants.h"

namespace kal {

void ShopVehicleDeliveredPanel::Describe(TypeBuilder<ShopVehicleDeliveredPanel>& t) {
    t.Field("text", &ShopVehicleDeliveredPanel::text)
        .Method("DestroyObjects", &ShopVehicleDeliveredPanel::DestroyObjects);
}

// The notice is a canvas of its own, which spans the screen; its box is the image "Panel".
void ShopVehicleDeliveredPanel::Awake() { garage::Colour(*transform, "Panel", Constants::C1()); }

void ShopVehicleDeliveredPanel::Start() {
    text = garage::TextAt(*transform, "Text");
    Invoke("DestroyObjects", kShowSeconds);
}

void ShopVehicleDeliveredPanel::DestroyObjects() { Destroy(gameObject); }

}  // namespace kal
