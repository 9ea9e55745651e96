// The short notice that a bought vehicle was delivered to the garage: created by the shop stand
// (ShopVehicle) as "ShopVehicleDeliveredPanel" below "SystemManager", it removes itself after
// 5 seconds. Its text first reads as its template says; a second delivery while it shows
// changes it.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Text;

class ShopVehicleDeliveredPanel : public Component {
    KAL_COMPONENT(ShopVehicleDeliveredPanel)
public:
    static constexpr float kShowSeconds = 5;

    Ref<Text> text;  // the child "Text"

    void Awake() override;
    void Start() override;
    void DestroyObjects();

    static void Describe(TypeBuilder<ShopVehicleDeliveredPanel>& t);
};

}  // namespace kal
