/*
 * Moves a gate leaf to its open or closed target and handles what goes with each. Start looks up
 * the parts by path, then Update moves the leaf, snaps it on arrival and marks the component as
 * done. The open flag is read afresh every frame, so GarageGateTrigger can turn a running motion
 * round by changing it.
 */
#include "game/garage/GarageGate.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/garage/GarageGateCleanArea.h"
#include "game/save/Database.h"

namespace kal {

namespace {
GameObject* Child(Transform& t, const char* path) {
    Transform* c = t.Find(path);
    return c ? c->gameObject : nullptr;
}
}  // namespace

void GarageGate::Describe(TypeBuilder<GarageGate>& t) {
    t.Field("open", &GarageGate::open)
        .Field("openTrigger", &GarageGate::openTrigger)
        .Field("garageVehicleSetActive", &GarageGate::garageVehicleSetActive);
}

void GarageGate::Start() {
    gateCollider = Child(*transform, "GateCollider");
    openTarget = Child(*transform, "OpenTarget");
    closeTarget = Child(*transform, "CloseTarget");
    if (GameObject* area = Child(*transform, "CleanArea"))
        garageGateCleanArea = area->GetComponent<GarageGateCleanArea>();
    if (Transform* root = transform->Parent()) garageVehicle = Child(*root, "Vehicle");
    GameObject* leaf = gateCollider.Get();
    GameObject* target = openTarget.Get();
    // Only an opening is cut short here, before the stand is touched. A closing on a gate that is
    // already shut still goes through Update, so the stand and the clean-up volume are dealt with
    // there.
    if (open && leaf && target && glm::distance(leaf->transform.Position(), target->transform.Position()) <= kArrived) {
        done_ = true;
        Destroy(this);
    }
}

void GarageGate::Update() {
    if (done_) return;
    GameObject* leaf = gateCollider.Get();
    GameObject* target = (open ? openTarget : closeTarget).Get();
    if (!leaf || !target) return;
    Transform& l = leaf->transform;
    const Transform& to = target->transform;
    const float dt = Time::deltaTime;
    if (glm::distance(l.Position(), to.Position()) > kArrived) {
        // Each frame covers the share dt of what is left: with 3 units to go and dt 0.02 the step
        // is 0.06, then 0.0588. The way left shrinks but does not reach zero by itself, which is
        // why arrival is a distance test followed by a snap.
        l.SetPosition(l.Position() + (to.Position() - l.Position()) * math::Clamp01(dt));
        l.SetRotation(math::RotationBlend(l.Rotation(), to.Rotation(), dt));
    } else {
        l.SetPositionAndRotation(to.Position(), to.Rotation());
        if (!open) {
            if (GameObject* stand = garageVehicle.Get()) stand->SetActive(false);
            if (GarageGateCleanArea* area = garageGateCleanArea.Get()) area->Clean();
        }
        // Set together with Destroy so that Finished() is true at once; GarageGateTrigger then
        // starts a new motion instead of reusing one about to go.
        done_ = true;
        Destroy(this);
    }
    // The stand is decided once per component, on its first opening frame. openTrigger is set even
    // if the stand stays off, so a motion that is turned round does not decide again.
    if (open && !openTrigger) {
        if (garageVehicleSetActive && !Database::data.userMotorbikes.empty())
            if (GameObject* stand = garageVehicle.Get()) stand->SetActive(true);
        openTrigger = true;
    }
}

}  // namespace kal
