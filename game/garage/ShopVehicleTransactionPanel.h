// The purchase panel's second page ("Transaction"). The moment it shows, the purchase is
// committed: the money is taken, the stand's stock record joins the owned list (kept in ascending
// `model` order) and the game is saved. Then a bar fills for 2 seconds under the amount debited,
// and the panel moves on to the "Purchased" page. A vehicle already owned is never added or paid
// for a second time.
#pragma once

#include "engine/core/Component.h"
#include "game/save/Data.h"

namespace kal {

class ShopVehiclePanel;
class Slider;
class Text;

class ShopVehicleTransactionPanel : public Component {
    KAL_COMPONENT(ShopVehicleTransactionPanel)
public:
    // Bar fill per second.
    static constexpr float kFillRate = 0.5f;

    Ref<ShopVehiclePanel> shopVehiclePanel;
    Ref<Text> debitText;  // the child "Value"
    Ref<Slider> slider;   // the child "Slider"
    int valueTotransfer = 0;

    // Takes `amount` and adds `record` to the owned list, unless a vehicle of that name is owned
    // already. True when it committed the purchase.
    static bool Commit(Data& data, const MotorbikeData& record, int amount);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<ShopVehicleTransactionPanel>& t);
};

}  // namespace kal
