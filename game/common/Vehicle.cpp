#include "game/common/Vehicle.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace kal {

namespace {
// The vehicles that exist, in the order they were made. Frame thread only.
std::vector<Vehicle*>& Vehicles() {
    static std::vector<Vehicle*> all;
    return all;
}

// Active in the current world and still the vehicle of its object.
bool ActiveHere(Vehicle* v) {
    GameObject* go = v->Self().gameObject;
    return go && go->world == World::Current() && go->IsAlive() && go->ActiveInHierarchy() && Vehicle::Of(go) == v;
}
}  // namespace

Vehicle::Vehicle() { Vehicles().push_back(this); }
Vehicle::Vehicle(const Vehicle&) { Vehicles().push_back(this); }
Vehicle::~Vehicle() { std::erase(Vehicles(), this); }

GameObject* Vehicle::Rider() {
    if (State() != 1) return nullptr;
    Transform* p = Self().transform->Find("Player");
    return p ? p->gameObject : nullptr;
}

Vehicle* Vehicle::Of(GameObject* object) {
    if (!object || !(object->CompareTag("Motorbike") || object->CompareTag("Car"))) return nullptr;
    return object->GetComponent<Vehicle>();
}

std::vector<Vehicle*> Vehicle::Active() {
    std::vector<Vehicle*> out;
    for (Vehicle* v : Vehicles())
        if (ActiveHere(v)) out.push_back(v);
    return out;
}

Vehicle* Vehicle::Ridden() {
    Vehicle* found = nullptr;
    for (Vehicle* v : Vehicles())
        if (ActiveHere(v) && v->State() == 1) found = v;
    return found;
}

}  // namespace kal
