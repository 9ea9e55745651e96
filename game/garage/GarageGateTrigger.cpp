/*
 * Turns trigger events at the entrance into motions of the gate. Entering leads to SetGateOpen and
 * leaving to SetGateClose; both reuse a running GarageGate or add one, then set its direction.
 * Opening also puts a Garage on the root, which calls SetGateClose by itself once the player is
 * far enough away, even when a parked vehicle made the exit event leave the gate open.
 */
#include "game/garage/GarageGateTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/garage/Garage.h"
#include "game/garage/GarageGate.h"
#include "game/garage/GarageGateCleanArea.h"

namespace kal {

namespace {
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Matches part of a tag, whereas the clean-up volume compares the whole tag, so a longer tag
// containing "Car" works the gate without being listed there.
bool VehicleTag(const std::string& tag) { return Contains(tag, "Motorbike") || Contains(tag, "Car"); }
// The gate's motion, unless it has just finished (it is then removed at the end of this frame).
GarageGate* Moving(GameObject& gate) {
    for (GarageGate* g : gate.GetComponents<GarageGate>())
        if (!g->Finished()) return g;
    return nullptr;
}
}  // namespace

void GarageGateTrigger::Describe(TypeBuilder<GarageGateTrigger>& t) {
    t.Method("SetGateClose", &GarageGateTrigger::SetGateClose);
}

// The garage root is the parent of "Gate", this object's parent.
Transform* GarageGateTrigger::Root() const {
    Transform* gate = transform->Parent();
    Transform* root = gate ? gate->Parent() : nullptr;
    // With fewer than two parents above this object, the topmost transform serves as the root, so
    // callers get a usable transform to search from.
    return root ? root : transform->Root();
}

GameObject* GarageGateTrigger::GateObject() const {
    Transform* gate = Root()->Find("Gate");
    return gate ? gate->gameObject : nullptr;
}

void GarageGateTrigger::OnTriggerEnter(Collider* other) {
    if (!other) return;
    const std::string& tag = other->gameObject->tag;
    if (Contains(tag, "Player")) SetGateOpen(true);
    else if (VehicleTag(tag)) SetGateOpen(false);
}

void GarageGateTrigger::OnTriggerExit(Collider* other) {
    if (!other) return;
    const GameObject* go = other->gameObject;
    if (!Contains(go->name, "Player") && !VehicleTag(go->tag)) return;
    GameObject* gate = GateObject();
    Transform* area = gate ? gate->transform.Find("CleanArea") : nullptr;
    const auto* clean = area ? area->gameObject->GetComponent<GarageGateCleanArea>() : nullptr;
    // A missing clean-up volume counts as empty, so the gate still closes.
    if (clean && !clean->Empty()) return;
    SetGateClose();
}

void GarageGateTrigger::SetGateOpen(bool garageVehicleSetActive) {
    GameObject* root = Root()->gameObject;
    // Checked first so that repeated entries do not stack several watchers on one root.
    if (!root->GetComponent<Garage>()) root->AddComponent<Garage>();
    GameObject* gate = GateObject();
    if (!gate) return;
    GarageGate* motion = Moving(*gate);
    // Only a new motion takes the stand flag. If a closing is turned round, it keeps the default
    // false, and the stand stays in whatever state it has, since a closing switches it off only on
    // arrival.
    if (!motion) {
        motion = gate->AddComponent<GarageGate>();
        motion->garageVehicleSetActive = garageVehicleSetActive;
    }
    motion->open = true;
}

void GarageGateTrigger::SetGateClose() {
    GameObject* gate = GateObject();
    if (!gate) return;
    GarageGate* motion = Moving(*gate);
    // Calling this again during a closing changes nothing. After the closing has finished, a new
    // motion is added that arrives on its first Update and clears the volume once more.
    if (!motion) motion = gate->AddComponent<GarageGate>();
    motion->open = false;
}

}  // namespace kal
