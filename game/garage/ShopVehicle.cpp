// Sections: reflection · creation and start · showing the vehicle · each frame · the trigger volume
#include "game/garage/ShopVehicle.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicleDeliveredPanel.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"

namespace kal {

namespace {
// The purchase panel is looked up directly below SystemManager, the delivered notice by name
// through GameObject::Find.
constexpr const char* kPurchasePanel = "ShopVehiclePanel";
constexpr const char* kDeliveredPanel = "ShopVehicleDeliveredPanel";
constexpr const char* kDelivered = "Veiculos entregue na sua garagem!";

bool IsPlayerCollider(const Collider* other) {
    return other && other->gameObject->name.find("Player") != std::string::npos;
}
}  // namespace

// ---- reflection ---------------------------------------------------------------------------------

void ShopVehicle::Describe(TypeBuilder<ShopVehicle>& t) {
    t.Field("motorbikeModel", &ShopVehicle::motorbikeModel)
        .Field("shopVehiclePanel", &ShopVehicle::shopVehiclePanel)
        .Field("currentMotorbikeIndex", &ShopVehicle::currentMotorbikeIndex)
        .Field("trigger", &ShopVehicle::trigger)
        .Field("finish", &ShopVehicle::finish)
        .Field("shopVehicleDeliveredPanel", &ShopVehicle::shopVehicleDeliveredPanel)
        .Method("FinishPurchase", &ShopVehicle::FinishPurchase);
}

// ---- creation and start ----------------------------------------------------------------------

void ShopVehicle::Awake() {
    systemManager = GameObject::Find("SystemManager");
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
}

void ShopVehicle::Start() {
    // A player already assigned is kept; Update tries again if none is found here.
    if (!player) player = garage::FindPlayerObject();
    const MotorbikeData* record = Record();
    // The saved data must be loaded before this runs: with an empty stock Record is null, and the
    // stand removes itself just as it does for an owned vehicle.
    if (record && !Owned()) SetCurrentMotorbike(currentMotorbikeIndex);
    else Destroy(gameObject);
}

const MotorbikeData* ShopVehicle::Record() const {
    const auto& stock = Database::data.stockMotorbikes;
    if (currentMotorbikeIndex < 0 || currentMotorbikeIndex >= static_cast<int>(stock.size())) return nullptr;
    // Points into the stock list itself, so the result must not be kept across a change to that
    // list.
    return &stock[static_cast<size_t>(currentMotorbikeIndex)];
}

bool ShopVehicle::Owned() const {
    const MotorbikeData* record = Record();
    // Compared by name, since a vehicle's places in the stock and in the owned list are unrelated.
    return record && GetIndex(*record, Database::data.userMotorbikes) != -1;
}

int ShopVehicle::GetIndex(const MotorbikeData& item, const std::vector<MotorbikeData>& listToGetIndex) {
    return garage::IndexByName(item, listToGetIndex);
}

// ---- showing the vehicle ---------------------------------------------------------------------

void ShopVehicle::SetCurrentMotorbike(int motorbikeToSet) {
    if (GameObject* shown = currentMotorbikeObj.Get()) Destroy(shown);
    currentMotorbikeObj.Reset();
    const auto& stock = Database::data.stockMotorbikes;
    if (!motorbikeModel.get || motorbikeToSet < 0 || motorbikeToSet >= static_cast<int>(stock.size())) return;
    GameObject* copy = gameObject->world->Instantiate(*motorbikeModel.get);
    if (!copy) return;
    // The plain name, without the garage's "(Clone)" suffix; Leave later compares it with the name
    // of the object the player sits on.
    copy->name = stock[static_cast<size_t>(motorbikeToSet)].name;
    const Vec3 stand = transform->Position();
    // The copy's starting height is added to the stand's, so 1 and 0.4 give 1.4, and the copy
    // takes the stand's rotation.
    copy->transform.SetPositionAndRotation(Vec3(stand.x, stand.y + copy->transform.Position().y, stand.z),
                                           transform->Rotation());
    // While on offer, the copy is represented by the stand's child "Collider"; FinishPurchase
    // reverses this.
    garage::SetOwnBoxColliders(*copy, false);
    currentMotorbikeObj = copy;
}

// Swaps the stand's boxes for the vehicle's own, so that the copy becomes a body of its own. With
// `trigger` cleared button 8 no longer opens the purchase panel, and `finish` starts the distance
// check in Update.
void ShopVehicle::FinishPurchase() {
    if (auto* own = GetComponent<BoxCollider>()) own->SetEnabled(false);
    if (Transform* c = transform->Find("Collider"))
        if (auto* body = c->gameObject->GetComponent<BoxCollider>()) body->SetEnabled(false);
    if (GameObject* shown = currentMotorbikeObj.Get()) garage::SetOwnBoxColliders(*shown, true);
    finish = true;
    trigger = false;
}

// ---- each frame ------------------------------------------------------------------------------

GameObject* ShopVehicle::PurchasePanel() const {
    GameObject* root = systemManager.Get();
    Transform* panel = root ? root->transform.Find(kPurchasePanel) : nullptr;
    return panel ? panel->gameObject : nullptr;
}

void ShopVehicle::Update() {
    InputManager* input = inputManager.Get();
    // The search for an open panel keeps a second press from stacking another one on top.
    if (input && input->button8Down && trigger && !PurchasePanel())
        if (GameObject* root = systemManager.Get()) {
            // The panel is told which stand opened it, as several stands can share the one panel
            // name.
            if (GameObject* panel = garage::CreatePanel(shopVehiclePanel, &root->transform))
                if (auto* purchase = panel->GetComponent<ShopVehiclePanel>()) purchase->shopVehicle = this;
            garage::SendToTouch("SaveButton8", "ShopVehicle");
        }
    if (!finish) return;
    if (!player) player = garage::FindPlayerObject();
    const GameObject* p = player.Get();
    // Measured in all three axes and strictly greater: an offset of (18, 0, 24) is exactly 30 and
    // the stand stays, while (20, 0, 24) is about 31.2 and it leaves. Without a player it goes on
    // waiting.
    if (p && glm::distance(transform->Position(), p->transform.Position()) > kReach) Leave();
}

void ShopVehicle::Leave() {
    const GameObject* p = player.Get();
    GameObject* shown = currentMotorbikeObj.Get();
    const Transform* seat = p ? p->transform.Parent() : nullptr;
    // Riding is read from the hierarchy: the player's parent must bear the copy's name. It is a
    // comparison of names, not of objects.
    const bool riding = seat && shown && seat->gameObject->name == shown->name;
    if (!riding) {
        // A notice that is already open is reused with its text replaced, so a second one is not
        // created.
        if (GameObject* notice = GameObject::Find(kDeliveredPanel)) {
            if (auto* panel = notice->GetComponent<ShopVehicleDeliveredPanel>())
                if (Text* text = panel->text.Get()) text->text = kDelivered;
        } else if (GameObject* root = systemManager.Get()) {
            garage::CreatePanel(shopVehicleDeliveredPanel, &root->transform);
        }
        // Only a copy left behind is destroyed. A ridden one outlives the stand, since it was
        // instantiated without the stand as its parent.
        if (shown) Destroy(shown);
    }
    Destroy(gameObject);
}

// ---- the trigger volume ----------------------------------------------------------------------

void ShopVehicle::OnTriggerEnter(Collider* other) {
    if (!IsPlayerCollider(other)) return;
    trigger = true;
    HintButton8("ShopVehicle");
}

void ShopVehicle::OnTriggerExit(Collider* other) {
    if (!IsPlayerCollider(other)) return;
    // Leaving the volume also closes an open purchase panel, so a purchase cannot be carried on
    // from outside.
    trigger = false;
    garage::SendToTouch("HideButton8");
    if (GameObject* panel = PurchasePanel()) Destroy(panel);
}

}  // namespace kal
