// The purchase panel's first page ("Buy"): the vehicle's name, price, tax rate, tax, total and the
// player's balance. The total is the price plus the tax, worked out in 32-bit float arithmetic and
// cut to a whole amount. Buying (the control or button 8) is possible only while the balance
// covers the total and the vehicle is not owned yet; button 1 or the cancel control closes the
// panel without a purchase.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace kal {

class Button;
class InputManager;
class ShopVehiclePanel;
class Text;

class ShopVehicleBuyPanel : public Component {
    KAL_COMPONENT(ShopVehicleBuyPanel)
public:
    Ref<InputManager> inputManager;
    Ref<ShopVehiclePanel> shopVehiclePanel;
    Ref<Text> vehicleNameText;
    Ref<Text> vehiclePriceText;
    Ref<Text> taxesPercentText;
    Ref<Text> taxesText;
    Ref<Text> totalText;
    Ref<Text> moneyText;
    Ref<Button> buyButtom;
    int intTotal = 0;

    // What the page shows for a price and a tax rate.
    struct Amounts {
        float price = 0, tax = 0;
        int total = 0;
        std::string priceText, taxesPercentText, taxesText, totalText;
    };
    static Amounts Work(int price, float taxes);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Buy();
    void Exit();

    static void Describe(TypeBuilder<ShopVehicleBuyPanel>& t);
};

}  // namespace kal
