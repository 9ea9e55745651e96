// A vehicle-shop stand: offers one vehicle of the stock (`currentMotorbikeIndex` into
// `Data.stockMotorbikes`) as a copy on its spot, under the record's plain name with its own
// colliders off; the solid child "Collider" stands in for its body. Button 8 in the stand's own
// trigger volume opens the purchase panel ("ShopVehiclePanel" below "SystemManager"). After a
// purchase the copy can be mounted; once the player is more than 30 units away the stand removes
// itself, and with it the copy unless the player rides it, in which case a notice
// ("ShopVehicleDeliveredPanel") says that the vehicle went to the garage. A stand whose vehicle
// is already owned removes itself when it starts.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/save/Data.h"

namespace kal {

class InputManager;

class ShopVehicle : public Component {
    KAL_COMPONENT(ShopVehicle)
public:
    static constexpr float kReach = 30;

    Ref<GameObject> systemManager;
    Ref<InputManager> inputManager;
    TemplateRef motorbikeModel;
    TemplateRef shopVehiclePanel;
    Ref<GameObject> currentMotorbikeObj;
    int currentMotorbikeIndex = 0;
    bool trigger = false;  // the player on foot is in the trigger volume
    Ref<GameObject> player;
    bool finish = false;  // bought: waiting for the player to go away
    TemplateRef shopVehicleDeliveredPanel;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void SetCurrentMotorbike(int motorbikeToSet);
    void FinishPurchase();
    // The index of the last record of `listToGetIndex` named like `item`, or -1.
    static int GetIndex(const MotorbikeData& item, const std::vector<MotorbikeData>& listToGetIndex);
    // The stand's stock record, or null when the index is outside the stock.
    const MotorbikeData* Record() const;
    // The stand's vehicle is in the owned list.
    bool Owned() const;

    static void Describe(TypeBuilder<ShopVehicle>& t);

private:
    GameObject* PurchasePanel() const;
    void Leave();
};

}  // namespace kal
