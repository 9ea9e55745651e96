/*
 * Shows the vehicle just bought and lets the player share its picture or leave. The parent panel
 * sets vehiclePurchased before enabling the page; that index selects the picture in OnEnable and
 * the share target in Share. Sharing opens a configured address or, without one, a PNG made from
 * the texture on display.
 */
#include "game/garage/ShopVehiclePurchesedPanel.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Browser.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Picture.h"
#include "engine/platform/Settings.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/input/InputManager.h"

namespace kal {

namespace {
// The position in this list is the stock index, so the order matters. Share uses the same index in
// the settings' vehiclePictureUrls, which therefore needs an entry for each name here.
constexpr std::array<const char*, 6> kSharePictures = {"MT0001.jpg", "MT0002.jpg", "MT0003.jpg",
                                                       "BCM1.jpg",   "CR1.jpg",    "CR2.jpg"};
}  // namespace

void ShopVehiclePurchesedPanel::Describe(TypeBuilder<ShopVehiclePurchesedPanel>& t) {
    t.Field("vehiclesImages", &ShopVehiclePurchesedPanel::vehiclesImages)
        .Field("vehiclePurchased", &ShopVehiclePurchesedPanel::vehiclePurchased)
        .Method("Share", &ShopVehiclePurchesedPanel::Share)
        .Method("Exit", &ShopVehiclePurchesedPanel::Exit);
}

std::string ShopVehiclePurchesedPanel::SharePictureName(int stockIndex) {
    // Index 3 gives "BCM1.jpg", while -1 and 6 give an empty name, which Share takes as nothing to
    // share.
    if (stockIndex < 0 || stockIndex >= static_cast<int>(kSharePictures.size())) return {};
    return kSharePictures[static_cast<size_t>(stockIndex)];
}

void ShopVehiclePurchesedPanel::Awake() {
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (Transform* parent = transform->Parent())
        shopVehiclePanel = parent->gameObject->GetComponent<ShopVehiclePanel>();
    if (Transform* t = transform->Find("Panel/Image")) image = t->gameObject->GetComponent<Image>();
}

void ShopVehiclePurchesedPanel::OnEnable() {
    Image* picture = image.Get();
    if (!picture) return;
    // The transaction page passes -1 when it finds no stand. That, or an index past the list,
    // leads to an empty path instead of a read out of range.
    const bool known = vehiclePurchased >= 0 && vehiclePurchased < static_cast<int>(vehiclesImages.size());
    picture->SetPicture(known ? vehiclesImages[static_cast<size_t>(vehiclePurchased)] : std::string());
}

void ShopVehiclePurchesedPanel::Update() {
    const InputManager* input = inputManager.Get();
    if (!input) return;
    if (input->button8Up) Share();
    if (input->button1Down) Exit();
}

void ShopVehiclePurchesedPanel::Share() {
    const std::string name = SharePictureName(vehiclePurchased);
    // A name that is not empty proves the index is not negative, which the cast below depends on.
    if (name.empty()) return;
    const std::string& address = Settings::Current().vehiclePictureUrls[static_cast<size_t>(vehiclePurchased)];
    if (!address.empty()) {
        Browser::OpenUrl(address);
        return;
    }
    // The extension is replaced from the last dot on, so "MT0001.jpg" is saved as "MT0001.png",
    // matching the format written.
    ShareSavedPicture(name.substr(0, name.rfind('.')) + ".png");
}

// The picture on the page, written as a PNG of a fixed name in the data directory and opened.
bool ShopVehiclePurchesedPanel::ShareSavedPicture(const std::string& fileName) {
    const Image* picture = image.Get();
    const Texture* texture = picture && picture->sprite ? picture->sprite.get() : nullptr;
    if (!texture || texture->Width() <= 0) return false;
    Picture pixels{texture->Width(), texture->Height(), texture->Pixels()};
    std::vector<uint8_t> png;
    std::string error;
    const std::string path = DataDir::Get() + "/" + fileName;
    // A failed encoding skips the write, and either failure returns before the file is opened.
    if (!EncodePng(pixels, png, error) || !FileIo::WriteAtomically(path, png, error)) {
        log::Warn("cannot save the vehicle picture " + path + ": " + error);
        return false;
    }
    return Browser::OpenFile(path);
}

void ShopVehiclePurchesedPanel::Exit() {
    ShopVehiclePanel* panel = shopVehiclePanel.Get();
    // The stand is reached through the panel, so it must be told before Exit destroys the panel.
    if (ShopVehicle* stand = panel ? panel->shopVehicle.Get() : nullptr) stand->FinishPurchase();
    if (panel) panel->Exit();
}

}  // namespace kal
