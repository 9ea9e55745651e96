// The purchase panel's last page ("Purchased"): a picture of the bought vehicle, a share control
// (button 8, on release) and an exit (button 1 or the control) that finishes the purchase at the
// stand, so that the vehicle can be mounted.
//
// Share opens the picture address that the settings give for the stock index. With no address
// configured (the default) it saves the vehicle's picture as a PNG in the data directory and
// opens that one file with the desktop's viewer. Stock indices without a share picture (6 and
// above) open nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kal {

class Image;
class InputManager;
class ShopVehiclePanel;

class ShopVehiclePurchesedPanel : public Component {
    KAL_COMPONENT(ShopVehiclePurchesedPanel)
public:
    Ref<InputManager> inputManager;
    Ref<ShopVehiclePanel> shopVehiclePanel;
    Ref<Image> image;  // the child "Panel/Image"
    // One picture per stock index, below the asset directory.
    std::vector<std::string> vehiclesImages;
    int vehiclePurchased = 0;

    // The share picture's file name for a stock index ("MT0001.jpg" ...), empty when none.
    static std::string SharePictureName(int stockIndex);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Share();
    void Exit();

    static void Describe(TypeBuilder<ShopVehiclePurchesedPanel>& t);

private:
    bool ShareSavedPicture(const std::string& fileName);
};

}  // namespace kal
