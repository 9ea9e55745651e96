/*
 * Fills the purchase page each time it is enabled and passes the player's choice on to the parent
 * panel. Awake caches the references, OnEnable reads the stand's record and the saved data, and
 * Work turns price and tax rate into amounts and texts. The total is kept in intTotal, which Buy
 * hands over, so the amount debited is the amount that was shown.
 */
#include "game/garage/ShopVehicleBuyPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"

namespace kal {

void ShopVehicleBuyPanel::Describe(TypeBuilder<ShopVehicleBuyPanel>& t) {
    t.Field("intTotal", &ShopVehicleBuyPanel::intTotal)
        .Method("Buy", &ShopVehicleBuyPanel::Buy)
        .Method("Exit", &ShopVehicleBuyPanel::Exit);
}

ShopVehicleBuyPanel::Amounts ShopVehicleBuyPanel::Work(int price, float taxes) {
    // Single precision throughout, as the amounts have always been worked out.
    Amounts a;
    a.price = static_cast<float>(price);
    a.tax = taxes * a.price;
    const float sum = a.tax + a.price;
    // The cast drops the fraction instead of rounding: a price of 999 at a rate of 0.25 gives a
    // tax of 249.75 and a sum of 1248.75, so the total is 1248.
    a.total = static_cast<int>(sum);
    // The rate is a fraction, so 0.25 is shown as 25 percent.
    const float percent = taxes * 100.0f;
    a.priceText = garage::FloatText(a.price);
    a.taxesPercentText = "Impostos (" + garage::FloatText(percent) + "%)";
    a.taxesText = garage::FloatText(a.tax);
    a.totalText = "$" + std::to_string(a.total);
    return a;
}

void ShopVehicleBuyPanel::Awake() {
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (Transform* parent = transform->Parent())
        shopVehiclePanel = parent->gameObject->GetComponent<ShopVehiclePanel>();
    vehicleNameText = garage::TextAt(*transform, "Panel/Panel/Product/Panel (1)/Text (1)");
    vehiclePriceText = garage::TextAt(*transform, "Panel/Panel/Value/Panel (1)/Text (1)");
    taxesPercentText = garage::TextAt(*transform, "Panel/Panel/Taxes/Panel/Text");
    taxesText = garage::TextAt(*transform, "Panel/Panel/Taxes/Panel (1)/Text (1)");
    totalText = garage::TextAt(*transform, "Panel/Panel/Total/Panel (1)/Text (1)");
    moneyText = garage::TextAt(*transform, "Money");
    if (Transform* b = transform->Find("Buy")) buyButtom = b->gameObject->GetComponent<Button>();
}

void ShopVehicleBuyPanel::OnEnable() {
    const ShopVehiclePanel* panel = shopVehiclePanel.Get();
    // The stand is looked up here and not in Awake, because it is assigned to the panel only after
    // the panel has been created.
    const ShopVehicle* stand = panel ? panel->shopVehicle.Get() : nullptr;
    const MotorbikeData* record = stand ? stand->Record() : nullptr;
    const Data& data = Database::data;
    // Without a panel, stand or record the price counts as 0, which gives a total of 0, and the
    // missing record keeps the button disabled.
    const Amounts a = Work(record ? record->price : 0, data.taxes);
    intTotal = a.total;
    if (Text* t = vehicleNameText.Get()) t->text = record ? record->name : "";
    if (Text* t = vehiclePriceText.Get()) t->text = a.priceText;
    if (Text* t = taxesPercentText.Get()) t->text = a.taxesPercentText;
    if (Text* t = taxesText.Get()) t->text = a.taxesText;
    if (Text* t = totalText.Get()) t->text = a.totalText;
    if (Text* t = moneyText.Get()) t->text = "Saldo: $" + std::to_string(data.money);
    // A vehicle already bought is never paid for again, also when an earlier purchase panel was
    // closed before the stand could hand the vehicle over.
    const bool payable = record && !stand->Owned() && data.money >= intTotal;
    // Update and Buy both rely on this flag and do not compare the balance again, so it holds for
    // as long as the page stays enabled.
    if (Button* b = buyButtom.Get()) b->interactable = payable;
}

void ShopVehicleBuyPanel::Update() {
    const InputManager* input = inputManager.Get();
    if (!input) return;
    const Button* b = buyButtom.Get();
    if (input->button8Down && b && b->interactable) Buy();
    if (input->button1Down)
        if (ShopVehiclePanel* panel = shopVehiclePanel.Get()) panel->Exit();
}

void ShopVehicleBuyPanel::Buy() {
    const Button* b = buyButtom.Get();
    if (b && !b->interactable) return;
    // The call switches this page off and the transaction page on, and that page takes the money
    // as soon as it is enabled.
    if (ShopVehiclePanel* panel = shopVehiclePanel.Get()) panel->SetTransactionPanel(intTotal);
}

void ShopVehicleBuyPanel::Exit() {
    if (ShopVehiclePanel* panel = shopVehiclePanel.Get()) panel->Exit();
}

}  // namespace kal
