// The garage's parking spot: the object "Vehicle" below the garage's root. While it is active it
// shows a copy of one owned vehicle, named "<name>(Clone)" while on display, with the vehicle's
// own colliders off; the solid child "BoxCollider" stands in for its body. Button 8 in the stand's
// trigger volume opens the list panel ("GarageVehiclesPanel" below "SystemManager"); a second
// press hands the displayed vehicle to the player, who rides it out under its plain name. Taking a
// vehicle destroys the copy of the same name still out in the world, so only one copy of an owned
// vehicle is ever ridden.
//
// The gate (GarageGate) activates the object when it starts to open for the player on foot and
// deactivates it when it has closed; deactivation destroys a vehicle still on display. Vehicles
// left standing in the trigger volume are removed 0.1 s after each activation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/save/Data.h"

namespace kal {

class BoxCollider;
class InputManager;
class Player;

class GarageVehicle : public Component {
    KAL_COMPONENT(GarageVehicle)
public:
    // Width and length of the stand-in body; the trigger volume is 1 larger in both.
    static constexpr float kWidth = 2.8f;
    static constexpr float kLength = 5.0f;

    Ref<GameObject> systemManager;
    Ref<InputManager> inputManager;
    // One vehicle template per `MotorbikeData.model`, indexed by it.
    std::vector<TemplateRef> motorbikeModels;
    TemplateRef vehiclesPanel;
    Ref<BoxCollider> boxCollider;         // the child "BoxCollider"
    Ref<BoxCollider> boxColliderTrigger;  // this object's own box
    Ref<Player> player;
    bool trigger = false;  // the player on foot is in the trigger volume
    Ref<GameObject> currentMotorbike;
    std::vector<Ref<GameObject>> triggerList;  // vehicles in the trigger volume, each once

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void Refresh();
    // Shows the owned vehicle at index `motorbikeToSet` of the owned list. An index outside the
    // list, or a model without a template, leaves the spot empty.
    void SetCurrentMotorbike(int motorbikeToSet);
    void GetVehicle();
    void Exit();
    void CleanSpawnerArea();

    // The index into `owned` that Refresh shows, given which names are out in the world: the last
    // vehicle taken while it is not out (else 0), otherwise the first owned one that is not out
    // (else 0).
    static int PickIndex(const std::vector<MotorbikeData>& owned, const std::string& lastUsed,
                         const std::function<bool(const std::string&)>& isOut);

    static void Describe(TypeBuilder<GarageVehicle>& t);

private:
    void FindPlayer();
    GameObject* ListPanel() const;
};

}  // namespace kal
