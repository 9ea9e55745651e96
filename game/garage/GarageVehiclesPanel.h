// The garage list: the owned vehicles by name, with a picture of each, the one on the stand
// highlighted. Opened by the stand (GarageVehicle) on button 8 as "GarageVehiclesPanel" below
// "SystemManager". Buttons 13 and 14 (or a tap on another row) put the previous or next vehicle
// on the stand; a tap on the highlighted row hands it over (button 8 is the stand's own). While
// the panel is open the player on foot does not move and turns to look at the vehicle. Button 1
// closes it without bringing the touch controls back; the exit control brings them back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kal {

class GarageVehicle;
class InputManager;
class Player;

class GarageVehiclesPanel : public Component {
    KAL_COMPONENT(GarageVehiclesPanel)
public:
    Ref<GarageVehicle> garageVehicle;
    Ref<Player> player;
    Ref<InputManager> inputManager;
    Ref<GameObject> content;  // the rows' container inside the scrolling view
    TemplateRef item;         // one row: image on the row, child "Text", child "Picture"
    // One picture per stock index, below the asset directory; a row shows its vehicle's.
    std::vector<std::string> vehiclesImages;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    void Refresh();
    void SelectedRefresh();
    void SelectVehicle(int vehicleToSelect);
    void SelectNextVehicle();
    void SelectPreviousVehicle();
    void Exit();

    // The displayed vehicle's name without "(Clone)"; empty when nothing is on display.
    std::string DisplayedName() const;

    static void Describe(TypeBuilder<GarageVehiclesPanel>& t);

private:
    int DisplayedIndex() const;
    void ShowHint();
    void SetPlayerControl(bool on);
};

}  // namespace kal
