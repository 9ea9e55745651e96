/*
 * Carries out the purchase as soon as the page is enabled, then fills a bar before moving on. The
 * bar is only for show: closing the panel while it fills does not undo the purchase.
 */
#include "game/garage/ShopVehicleTransactionPanel.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/save/Database.h"

namespace kal {

void ShopVehicleTransactionPanel::Describe(TypeBuilder<ShopVehicleTransactionPanel>& t) {
    t.Field("valueTotransfer", &ShopVehicleTransactionPanel::valueTotransfer);
}

bool ShopVehicleTransactionPanel::Commit(Data& data, const MotorbikeData& record, int amount) {
    // This test comes before any change, so a result of false leaves money and list untouched.
    if (garage::IndexByName(record, data.userMotorbikes) != -1) return false;
    // The caller must have made sure that the balance covers the amount, as the buy page does
    // through its button.
    data.money -= amount;
    data.userMotorbikes.push_back(record);
    // Sorting can shift the positions of vehicles already owned. Records of equal model keep their
    // order, so the new one comes after them.
    std::stable_sort(data.userMotorbikes.begin(), data.userMotorbikes.end(),
                     [](const MotorbikeData& a, const MotorbikeData& b) { return a.model < b.model; });
    return true;
}

void ShopVehicleTransactionPanel::Awake() {
    if (Transform* parent = transform->Parent())
        shopVehiclePanel = parent->gameObject->GetComponent<ShopVehiclePanel>();
    debitText = garage::TextAt(*transform, "Value");
    if (Transform* s = transform->Find("Slider")) slider = s->gameObject->GetComponent<Slider>();
    if (Slider* bar = slider.Get()) bar->value = 0;
}

void ShopVehicleTransactionPanel::OnEnable() {
    ShopVehiclePanel* panel = shopVehiclePanel.Get();
    const ShopVehicle* stand = panel ? panel->shopVehicle.Get() : nullptr;
    const MotorbikeData* record = stand ? stand->Record() : nullptr;
    if (record && Commit(Database::data, *record, valueTotransfer)) {
        if (Database* db = panel->database.Get()) db->Save();
        sound::PlayUi("Purchase");
    }
    if (Text* t = debitText.Get()) t->text = "-$" + std::to_string(valueTotransfer);
}

void ShopVehicleTransactionPanel::OnDisable() {
    if (Slider* bar = slider.Get()) bar->value = 0;
}

void ShopVehicleTransactionPanel::Update() {
    Slider* bar = slider.Get();
    if (!bar) return;
    if (bar->value < 1) {
        // A frame of 0.02 s adds 0.01. The cap makes the bar end at exactly 1, and the page
        // changes on the following Update.
        bar->value = std::min(1.0f, bar->value + Time::deltaTime * kFillRate);
        return;
    }
    ShopVehiclePanel* panel = shopVehiclePanel.Get();
    const ShopVehicle* stand = panel ? panel->shopVehicle.Get() : nullptr;
    if (panel) panel->SetPurchasedPanel(stand ? stand->currentMotorbikeIndex : -1);
    // Show has normally switched this page off already; without a panel, this line does it.
    gameObject->SetActive(false);
}

}  // namespace kal
