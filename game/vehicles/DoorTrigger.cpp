/*
 * Starts or redirects a Door when a player enters or leaves the trigger. Entering picks the side
 * and asks for opening, though the Door may still wait for its button; leaving asks for closing
 * and sets start, so closing waits for no button.
 */
#include "game/vehicles/DoorTrigger.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/Door.h"

namespace kal {

namespace {
bool IsPlayer(Collider* other) { return other && other->gameObject->tag.find("Player") != std::string::npos; }
}  // namespace

// Reusing a Door still in motion lets it turn back midway, where a second one would pull the same
// leaf against it.
Door* DoorTrigger::TakeDoor() {
    if (Door* door = GetComponent<Door>()) return door;
    return AddComponent<Door>();
}

int DoorTrigger::SideFor(const Vec3& q) const {
    const Vec3 d = transform->Position();
    const Vec3 f = transform->Forward();
    const Transform* leaf = transform->Find(kLeaf);
    const float e = leaf ? leaf->LocalEulerAngles().y : 0.0f;
    // A closed leaf (yaw 0) swings away to side 0 for someone in front and side 1 for someone
    // behind. One already open keeps its side from either direction: 135 gives 0 and 225 gives 1.
    if (glm::length(d + f - q) < glm::length(d - f - q)) return e > 180 && e <= 315 ? 1 : 0;
    return e >= 45 && e < 180 ? 0 : 1;
}

void DoorTrigger::OnTriggerEnter(Collider* other) {
    if (!IsPlayer(other)) return;
    Door* door = TakeDoor();
    const GameObject* player = GameObject::Find("Player");
    door->side = SideFor((player ? player : other->gameObject)->transform.Position());
    door->open = true;
}

void DoorTrigger::OnTriggerExit(Collider* other) {
    if (!IsPlayer(other)) return;
    Door* door = TakeDoor();
    door->open = false;
    door->start = true;
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("HideButton8");
}

}  // namespace kal
