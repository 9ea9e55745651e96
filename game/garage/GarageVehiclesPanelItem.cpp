/*
 * Turns a tap on a list row into a choice: the object's name becomes an index into the owned
 * vehicles, and the panel found by name supplies the displayed vehicle to compare with and the
 * stand to act on.
 */
#include "game/garage/GarageVehiclesPanelItem.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "game/garage/GarageVehicle.h"
#include "game/garage/GarageVehiclesPanel.h"
#include "game/save/Database.h"

namespace kal {

void GarageVehiclesPanelItem::Describe(TypeBuilder<GarageVehiclesPanelItem>& t) {
    t.Method("Function", &GarageVehiclesPanelItem::Function);
}

void GarageVehiclesPanelItem::Function() {
    GameObject* panelObject = GameObject::Find("GarageVehiclesPanel");
    auto* panel = panelObject ? panelObject->GetComponent<GarageVehiclesPanel>() : nullptr;
    if (!panel) return;
    // The row's name is written by the panel; a name that is not a whole number is no row.
    const std::string& name = gameObject->name;
    int i = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), i);
    const auto& owned = Database::data.userMotorbikes;
    // The whole name must be used up: "12" passes, while "12a", an empty name, a negative or
    // overflowing number and an index past the list are ignored.
    if (error != std::errc() || end != name.data() + name.size() || i < 0 || i >= static_cast<int>(owned.size()))
        return;
    if (owned[static_cast<size_t>(i)].name == panel->DisplayedName()) {
        if (GarageVehicle* stand = panel->garageVehicle.Get()) stand->GetVehicle();
    } else {
        panel->SelectVehicle(i);
    }
}

}  // namespace kal
