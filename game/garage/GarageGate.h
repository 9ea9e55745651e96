// A garage gate in motion: added to "Gate" by GarageGateTrigger when the gate is asked to open or
// close, it moves the leaf "GateCollider" towards "OpenTarget" or "CloseTarget", covering each
// frame a frame-time fraction of the remaining way (so it slows down as it arrives), and removes
// itself on arrival. An opening started by the player on foot activates the stand ("Vehicle") on
// its first frame when a vehicle is owned; a closing that arrives deactivates the stand and clears
// the clean-up volume.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class GarageGateCleanArea;

class GarageGate : public Component {
    KAL_COMPONENT(GarageGate)
public:
    // The leaf counts as arrived within this distance of its target.
    static constexpr float kArrived = 0.01f;

    Ref<GameObject> gateCollider;
    Ref<GameObject> openTarget;
    Ref<GameObject> closeTarget;
    Ref<GameObject> garageVehicle;
    Ref<GarageGateCleanArea> garageGateCleanArea;
    bool open = false;
    bool openTrigger = false;
    bool garageVehicleSetActive = false;

    void Start() override;
    void Update() override;
    // Arrived, or found the gate open already: it is on its way out this frame.
    bool Finished() const { return done_; }

    static void Describe(TypeBuilder<GarageGate>& t);

private:
    bool done_ = false;
};

}  // namespace kal
