/*
 * Moves the purchase from page to page and holds the player still meanwhile. Opening the panel
 * schedules the buy page; the pages then call back into SetTransactionPanel, SetPurchasedPanel and
 * Exit. A value meant for a page is stored before that page is activated, because the pages read
 * their values in OnEnable.
 */
#include "game/garage/ShopVehiclePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehicleBuyPanel.h"
#include "game/garage/ShopVehiclePurchesedPanel.h"
#include "game/garage/ShopVehicleTransactionPanel.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"

namespace kal {

// OnEnable passes the name "SetBuyPanel" to Invoke, so a rename has to be made in both places.
void ShopVehiclePanel::Describe(TypeBuilder<ShopVehiclePanel>& t) {
    t.Method("SetBuyPanel", &ShopVehiclePanel::SetBuyPanel).Method("Exit", &ShopVehiclePanel::Exit);
}

void ShopVehiclePanel::Awake() {
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    for (const char* path : {"Buy", "Buy/Panel/Panel/Total/Panel/Image", "Buy/Panel/Panel/Total/Panel (1)/Image (1)",
                             "Transaction", "Transaction/Slider/Fill Area/Fill", "Purchased"})
        garage::Colour(*transform, path, c1);
    for (const char* path : {"Buy/Panel", "Buy/Cancel", "Buy/Buy", "Transaction/Slider/Background", "Purchased/Panel",
                             "Purchased/Exit", "Purchased/Share"})
        garage::Colour(*transform, path, c2);
    // A missing child gives null, which leaves its page reference empty; Show and the setters then
    // skip that page.
    auto page = [this](const char* name) -> GameObject* {
        Transform* t = transform->Find(name);
        return t ? t->gameObject : nullptr;
    };
    if (GameObject* p = page("Buy")) buyPanel = p->GetComponent<ShopVehicleBuyPanel>();
    if (GameObject* p = page("Transaction")) transactionPanel = p->GetComponent<ShopVehicleTransactionPanel>();
    if (GameObject* p = page("Purchased")) purchasedPanel = p->GetComponent<ShopVehiclePurchesedPanel>();
    if (GameObject* p = GameObject::Find("Player")) player = p->GetComponent<Player>();
    if (GameObject* db = GameObject::Find("Database")) database = db->GetComponent<Database>();
}

void ShopVehiclePanel::OnEnable() {
    SetPlayerControl(false);
    // The stand assigns shopVehicle after creating the panel. The delay leaves time for that,
    // since a buy page enabled earlier would find no record and show a price of 0.
    Invoke("SetBuyPanel", kBuyPageDelay);
    garage::SendToTouch("HideAll");
}

// Control comes back here and not in Exit, so disabling the panel in another way returns it too.
void ShopVehiclePanel::OnDisable() {
    SetPlayerControl(true);
    garage::RestoreCursor();
}

void ShopVehiclePanel::SetPlayerControl(bool on) {
    if (Player* p = player.Get()) p->control = on;
}

void ShopVehiclePanel::Update() {
    Player* p = player.Get();
    const ShopVehicle* stand = shopVehicle.Get();
    const GameObject* shown = stand ? stand->currentMotorbikeObj.Get() : nullptr;
    if (p && shown) garage::TurnTowards(*p, shown->transform.Position(), Time::deltaTime);
}

// Repeated every frame after the Update calls, so that a cursor lock set there does not last while
// the panel is open.
void ShopVehiclePanel::LateUpdate() { garage::FreeCursor(); }

void ShopVehiclePanel::Show(bool buy, bool transaction, bool purchased) {
    // Pages switch off before the next one switches on, so only one is ever active.
    if (!buy && buyPanel) buyPanel->gameObject->SetActive(false);
    if (!transaction && transactionPanel) transactionPanel->gameObject->SetActive(false);
    if (!purchased && purchasedPanel) purchasedPanel->gameObject->SetActive(false);
    if (buy && buyPanel) buyPanel->gameObject->SetActive(true);
    if (transaction && transactionPanel) transactionPanel->gameObject->SetActive(true);
    if (purchased && purchasedPanel) purchasedPanel->gameObject->SetActive(true);
}

void ShopVehiclePanel::SetBuyPanel() { Show(true, false, false); }

void ShopVehiclePanel::SetTransactionPanel(int valueTotransfer) {
    if (buyPanel) buyPanel->gameObject->SetActive(false);
    // The amount must be stored before Show, because the page commits the purchase with it at once
    // in OnEnable.
    if (transactionPanel) transactionPanel->valueTotransfer = valueTotransfer;
    Show(false, true, false);
}

void ShopVehiclePanel::SetPurchasedPanel(int vehiclePurchased) {
    // With all pages off first, a purchased page that was already active is enabled afresh and
    // picks up the new index.
    Show(false, false, false);
    if (purchasedPanel) purchasedPanel->vehiclePurchased = vehiclePurchased;
    Show(false, false, true);
}

// Undoes the HideAll sent in OnEnable. Player control and cursor are left to OnDisable.
void ShopVehiclePanel::Exit() {
    garage::SendToTouch("ShowAll");
    garage::SendToTouch("ShowButton8");
    Destroy(gameObject);
}

}  // namespace kal
