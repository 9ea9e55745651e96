// One row of the garage list. Its object's name is the decimal index of its vehicle in the owned
// list. A tap on the row shows that vehicle on the stand, or hands it over when it is already the
// one on display.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class GarageVehiclesPanelItem : public Component {
    KAL_COMPONENT(GarageVehiclesPanelItem)
public:
    void Function();

    static void Describe(TypeBuilder<GarageVehiclesPanelItem>& t);
};

}  // namespace kal
