/*
 * Keeps a list of the vehicles inside a volume, fed by trigger events, and destroys them on
 * request. GarageGate calls Clean when a closing arrives, and GarageGateTrigger asks Empty before
 * it closes the gate on someone leaving.
 */
#include "game/garage/GarageGateCleanArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace kal {

namespace {
bool IsVehicle(const Collider* other) {
    return other && (other->gameObject->tag == "Motorbike" || other->gameObject->tag == "Car");
}
}  // namespace

void GarageGateCleanArea::Describe(TypeBuilder<GarageGateCleanArea>& t) {
    t.Method("Clean", &GarageGateCleanArea::Clean);
}

void GarageGateCleanArea::OnTriggerEnter(Collider* other) {
    if (!IsVehicle(other)) return;
    GameObject* go = other->gameObject;
    // Enter events come per collider, so a vehicle with several of them can arrive here more than
    // once; the search keeps it to one entry.
    if (std::none_of(triggerList.begin(), triggerList.end(), [&](const Ref<GameObject>& r) { return r.Get() == go; }))
        triggerList.emplace_back(go);
}

void GarageGateCleanArea::OnTriggerExit(Collider* other) {
    if (!IsVehicle(other)) return;
    GameObject* go = other->gameObject;
    std::erase_if(triggerList, [&](const Ref<GameObject>& r) { return r.Get() == go; });
}

void GarageGateCleanArea::Clean() {
    // The loop runs over a copy because each pass erases from triggerList, which would invalidate
    // iterators into it.
    const std::vector<Ref<GameObject>> copy = triggerList;
    for (const Ref<GameObject>& ref : copy) {
        GameObject* go = ref.Get();
        std::erase_if(triggerList, [&](const Ref<GameObject>& r) { return r.Get() == go; });
        if (go) Destroy(go);
    }
    triggerList.clear();
}

bool GarageGateCleanArea::Empty() const {
    // Entries whose object no longer exists do not count, so a vehicle destroyed inside the volume
    // does not hold the gate open.
    return std::none_of(triggerList.begin(), triggerList.end(), [](const Ref<GameObject>& r) { return bool(r); });
}

}  // namespace kal
