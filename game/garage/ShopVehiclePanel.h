// The purchase panel: "ShopVehiclePanel" below "SystemManager", opened by a shop stand on button 8.
// It leads through three pages, one active at a time: "Buy" (price, tax, total and balance),
// "Transaction" (takes the money, adds the vehicle, saves, fills a bar for 2 s) and "Purchased"
// (the vehicle's picture, share, exit). While it is open the player on foot does not move and
// turns to look at the stand's vehicle.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Database;
class Player;
class ShopVehicle;
class ShopVehicleBuyPanel;
class ShopVehiclePurchesedPanel;
class ShopVehicleTransactionPanel;

class ShopVehiclePanel : public Component {
    KAL_COMPONENT(ShopVehiclePanel)
public:
    // Seconds after opening before the buy page shows.
    static constexpr float kBuyPageDelay = 0.1f;

    Ref<ShopVehicleBuyPanel> buyPanel;
    Ref<ShopVehicleTransactionPanel> transactionPanel;
    Ref<ShopVehiclePurchesedPanel> purchasedPanel;
    Ref<ShopVehicle> shopVehicle;  // set by the stand right after creating the panel
    Ref<Player> player;
    Ref<Database> database;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    void SetBuyPanel();
    void SetTransactionPanel(int valueTotransfer);
    void SetPurchasedPanel(int vehiclePurchased);
    void Exit();

    static void Describe(TypeBuilder<ShopVehiclePanel>& t);

private:
    void Show(bool buy, bool transaction, bool purchased);
    void SetPlayerControl(bool on);
};

}  // namespace kal
