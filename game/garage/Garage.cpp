/*
 * Watches the distance between the garage root and the player and shuts the gate when the player
 * has gone. GarageGateTrigger adds this component on opening; it ends itself after one closing
 * request, and the next opening adds a new one.
 */
#include "game/garage/Garage.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/garage/GarageGateTrigger.h"
#include "game/garage/GarageShared.h"
#include "game/vehicles/Player.h"

namespace kal {

void Garage::Describe(TypeBuilder<Garage>&) {}

void Garage::Awake() {
    if (!player) player = garage::FindPlayer();
}

void Garage::Update() {
    // Tried again every frame, because there may be no player to find when Awake runs. Until one
    // is found the gate is left as it is.
    if (!player) player = garage::FindPlayer();
    const Player* p = player.Get();
    if (!p) return;
    if (glm::distance(transform->Position(), p->transform->Position()) <= kReach) return;
    if (Transform* t = transform->Find("Gate/GarageGateTrigger"))
        if (auto* trigger = t->gameObject->GetComponent<GarageGateTrigger>()) trigger->SetGateClose();
    Destroy(this);
}

}  // namespace kal
