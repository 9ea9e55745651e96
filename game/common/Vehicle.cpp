#include "game/common/Vehicle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace kal {

GameObject* Vehicle::Rider() {
    if (State() != 1) return nullptr;
    Transform* p = Self().transform->Find("Player");
    return p ? p->gameObject : nullptr;
}

Vehicle* Vehicle::Of(GameObject* object) {
    if (!object || !(object->CompareTag("Motorbike") || object->CompareTag("Car"))) return nullptr;
    return object->GetComponent<Vehicle>();
}

Vehicle* Vehicle::Ridden() {
    Vehicle* found = nullptr;
    for (const char* tag : {"Motorbike", "Car"})
        for (GameObject* go : GameObject::FindGameObjectsWithTag(tag))
            if (Vehicle* v = Of(go); v && v->State() == 1) found = v;
    return found;
}

}  // namespace kal
