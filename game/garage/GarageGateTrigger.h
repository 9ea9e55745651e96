// The trigger volume around a garage's entrance ("Gate/GarageGateTrigger" below the garage root).
// The player on foot walking in opens the gate and brings the stand to life; a vehicle coming in
// opens it without the stand. Leaving closes it, unless a vehicle stands in the clean-up volume.
// Entering tests the player by tag, leaving by name.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class GarageGate;

class GarageGateTrigger : public Component {
    KAL_COMPONENT(GarageGateTrigger)
public:
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    // Opening adds `Garage` to the root and `GarageGate` to "Gate" when they are missing; a new
    // GarageGate takes `garageVehicleSetActive`, an existing one keeps its own.
    void SetGateOpen(bool garageVehicleSetActive);
    void SetGateClose();

    static void Describe(TypeBuilder<GarageGateTrigger>& t);

private:
    Transform* Root() const;
    GameObject* GateObject() const;
};

}  // namespace kal
