// Sections: reflection · creation · activation · showing a vehicle · handing it over · each frame ·
// the trigger volume
#include "game/garage/GarageVehicle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/garage/GarageShared.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"

namespace kal {

namespace {
// GetVehicle, Exit and Update all find an open list by this name, so the panel's object has to
// bear it directly below SystemManager.
constexpr const char* kListPanel = "GarageVehiclesPanel";

// Matches on a part of the object's name, so "Player" and "Player2" both count; a null collider
// does not.
bool IsPlayerCollider(const Collider* other) {
    return other && other->gameObject->name.find("Player") != std::string::npos;
}
bool IsVehicleCollider(const Collider* other) {
    return other && (other->gameObject->tag == "Motorbike" || other->gameObject->tag == "Car");
}
}  // namespace

// ---- reflection ---------------------------------------------------------------------------------

void GarageVehicle::Describe(TypeBuilder<GarageVehicle>& t) {
    t.Field("motorbikeModels", &GarageVehicle::motorbikeModels)
        .Field("vehiclesPanel", &GarageVehicle::vehiclesPanel)
        .Field("trigger", &GarageVehicle::trigger)
        .Method("Refresh", &GarageVehicle::Refresh)
        .Method("GetVehicle", &GarageVehicle::GetVehicle)
        .Method("Exit", &GarageVehicle::Exit)
        .Method("CleanSpawnerArea", &GarageVehicle::CleanSpawnerArea);
}

// ---- creation --------------------------------------------------------------------------------

void GarageVehicle::Awake() {
    // Looked up once and kept as references that may stay empty; the methods below test each one
    // before use. The player is the exception: GetVehicle looks again if it was not found here.
    systemManager = GameObject::Find("SystemManager");
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (Transform* box = transform->Find("BoxCollider")) boxCollider = box->gameObject->GetComponent<BoxCollider>();
    boxColliderTrigger = GetComponent<BoxCollider>();
    if (!player) FindPlayer();
}

void GarageVehicle::FindPlayer() { player = garage::FindPlayer(); }

// ---- activation ------------------------------------------------------------------------------

void GarageVehicle::OnEnable() { Refresh(); }

// Destroys only a vehicle still on display. GetVehicle has emptied the reference by the time a
// vehicle is ridden out, so deactivating the stand does not take it from under the player.
void GarageVehicle::OnDisable() {
    if (GameObject* shown = currentMotorbike.Get()) Destroy(shown);
    currentMotorbike.Reset();
}

int GarageVehicle::PickIndex(const std::vector<MotorbikeData>& owned, const std::string& lastUsed,
                             const std::function<bool(const std::string&)>& isOut) {
    const int n = static_cast<int>(owned.size());
    // The empty test comes first, so isOut is not asked about an empty name. With A, B, C owned
    // and B last used but not out, the loop returns 1; a last used name that is no longer owned
    // gives 0.
    if (lastUsed.empty() || !isOut(lastUsed)) {
        for (int i = 0; i < n; ++i)
            if (!lastUsed.empty() && owned[static_cast<size_t>(i)].name == lastUsed) return i;
        return 0;
    }
    // The last used vehicle is out, so the first one at home is taken: with A and B out of A, B, C
    // the result is 2.
    for (int i = 0; i < n; ++i)
        if (!isOut(owned[static_cast<size_t>(i)].name)) return i;
    // Everything owned is out, or nothing is owned. In the first case GetVehicle later destroys
    // the copy outside; in the second SetCurrentMotorbike rejects index 0 and shows nothing.
    return 0;
}

void GarageVehicle::Refresh() {
    // GetVehicle switches both boxes off when a vehicle leaves, so each activation has to switch
    // them on again.
    if (BoxCollider* b = boxCollider.Get()) b->SetEnabled(true);
    if (BoxCollider* b = boxColliderTrigger.Get()) b->SetEnabled(true);
    const Data& data = Database::data;
    // Out in the world means that an object with the plain record name exists. A copy on display
    // has the "(Clone)" suffix and so does not pass for a vehicle that is out.
    const int index = PickIndex(data.userMotorbikes, data.lastUsedMotorbike,
                                [](const std::string& name) { return GameObject::Find(name) != nullptr; });
    SetCurrentMotorbike(index);
    // Called by the name registered in Describe. The delayed call works on what triggerList holds
    // at that later moment, not on its contents now.
    Invoke("CleanSpawnerArea", 0.1f);
}

// ---- showing a vehicle -----------------------------------------------------------------------

void GarageVehicle::SetCurrentMotorbike(int motorbikeToSet) {
    // Cleared before the checks, so an early return below cannot leave the previous vehicle on
    // display.
    if (GameObject* shown = currentMotorbike.Get()) Destroy(shown);
    currentMotorbike.Reset();
    const auto& owned = Database::data.userMotorbikes;
    if (motorbikeToSet < 0 || motorbikeToSet >= static_cast<int>(owned.size())) return;
    const MotorbikeData& record = owned[static_cast<size_t>(motorbikeToSet)];
    // Two different indices are at work: `motorbikeToSet` picks the owned record, and the record's
    // `model` picks the template. Owned entry 1 with model 4 is built from motorbikeModels[4].
    const Template* model = record.model >= 0 && record.model < static_cast<int>(motorbikeModels.size())
                                ? motorbikeModels[static_cast<size_t>(record.model)].get
                                : nullptr;
    if (!model) return;
    GameObject* copy = gameObject->world->Instantiate(*model);
    if (!copy) return;
    // The suffix keeps this copy apart from a vehicle of the same record still out under the plain
    // name. GetVehicle and the panel's DisplayedName strip it again.
    copy->name = record.name + "(Clone)";
    const Vec3 stand = transform->Position();
    // The copy's own starting height is kept as an offset above the stand: a stand at y 2 and a
    // copy at y 0.5 give 2.5.
    copy->transform.SetPosition(Vec3(stand.x, stand.y + copy->transform.Position().y, stand.z));
    currentMotorbike = copy;
    garage::SetOwnBoxColliders(*copy, false);
    // Only width and length are fixed; the height is taken over from the solid box, or 2 without
    // one. With height 2 the body is 2.8 x 2 x 5 and the trigger volume 3.8 x 2 x 6.
    const float height = boxCollider ? boxCollider->size.y : 2.0f;
    if (BoxCollider* b = boxCollider.Get()) b->size = Vec3(kWidth, height, kLength);
    if (BoxCollider* b = boxColliderTrigger.Get()) b->size = Vec3(kWidth + 1, height, kLength + 1);
}

// ---- handing it over -------------------------------------------------------------------------

void GarageVehicle::GetVehicle() {
    // Clearing the flag makes Update ignore button 8, and both boxes stay off until the next
    // Refresh. This part also runs when nothing is on display.
    trigger = false;
    if (GameObject* list = ListPanel()) Destroy(list);
    if (BoxCollider* b = boxCollider.Get()) b->SetEnabled(false);
    if (BoxCollider* b = boxColliderTrigger.Get()) b->SetEnabled(false);
    GameObject* shown = currentMotorbike.Get();
    if (!shown) return;
    const std::string plain = garage::WithoutClone(shown->name);
    // Has to come before the rename below: once the displayed vehicle bears the plain name too,
    // this search could find and destroy it instead of the old copy.
    if (GameObject* out = GameObject::Find(plain)) Destroy(out);
    if (!player) FindPlayer();
    if (Player* p = player.Get()) {
        // The player is given the name with its suffix, so the object must keep that name until
        // Player::GetVehicle has returned.
        p->getMotorbike = shown->name;
        p->GetVehicle();
    }
    // The mount switched the body back on; the mount volume comes back for later stops.
    garage::SetOwnBoxColliders(*shown, true);
    shown->name = plain;
    Database::data.lastUsedMotorbike = plain;
    // Let go without destroying: from here on neither OnDisable nor the next SetCurrentMotorbike
    // touches the vehicle.
    currentMotorbike.Reset();
}

void GarageVehicle::Exit() {
    if (GameObject* list = ListPanel()) Destroy(list);
}

GameObject* GarageVehicle::ListPanel() const {
    GameObject* root = systemManager.Get();
    Transform* list = root ? root->transform.Find(kListPanel) : nullptr;
    return list ? list->gameObject : nullptr;
}

// ---- each frame ------------------------------------------------------------------------------

void GarageVehicle::Update() {
    InputManager* input = inputManager.Get();
    if (!input || !input->button8Down || !trigger) return;
    // An existing panel is what tells the second press from the first; no separate state is kept.
    if (ListPanel()) {
        GetVehicle();
        return;
    }
    GameObject* root = systemManager.Get();
    if (!root) return;
    garage::CreatePanel(vehiclesPanel, &root->transform);
    garage::SendToTouch("SaveButton8", "GarageVehicle");
}

void GarageVehicle::CleanSpawnerArea() {
    // The loop walks a snapshot because triggerList itself shrinks on each pass. Each entry is
    // removed before its object is destroyed.
    const std::vector<Ref<GameObject>> copy = triggerList;
    for (const Ref<GameObject>& ref : copy) {
        std::erase_if(triggerList, [&](const Ref<GameObject>& r) { return r.Get() == ref.Get(); });
        if (GameObject* go = ref.Get()) Destroy(go);
    }
    std::erase_if(triggerList, [](const Ref<GameObject>& r) { return !r; });
}

// ---- the trigger volume ----------------------------------------------------------------------

void GarageVehicle::OnTriggerEnter(Collider* other) {
    if (IsPlayerCollider(other)) {
        trigger = true;
        HintButton8("GarageVehicle");
    }
    if (IsVehicleCollider(other)) {
        GameObject* go = other->gameObject;
        // One vehicle may enter with several colliders; comparing the objects rather than the
        // colliders keeps it to a single entry.
        const bool listed = std::any_of(triggerList.begin(), triggerList.end(),
                                        [&](const Ref<GameObject>& r) { return r.Get() == go; });
        if (!listed) triggerList.emplace_back(go);
    }
}

void GarageVehicle::OnTriggerExit(Collider* other) {
    // Walking out closes an open list, and with the flag down button 8 does nothing until the
    // player comes back in.
    if (IsPlayerCollider(other)) {
        trigger = false;
        if (GameObject* list = ListPanel()) Destroy(list);
        garage::SendToTouch("HideButton8");
    }
    if (IsVehicleCollider(other)) {
        GameObject* go = other->gameObject;
        std::erase_if(triggerList, [&](const Ref<GameObject>& r) { return r.Get() == go; });
    }
}

}  // namespace kal
