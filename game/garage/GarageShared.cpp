// Sections: the player · copies and panels · the pointer · turning towards a vehicle · amounts · vehicles
#include "game/garage/GarageShared.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Vehicle.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Player.h"

namespace kal::garage {

namespace {
// An empty path means the root itself, just like ".".
Transform* At(Transform& root, const std::string& path) {
    return path.empty() || path == "." ? &root : root.Find(path);
}
}  // namespace

// ---- the player ------------------------------------------------------------------------------

Player* FindPlayer() {
    // An object named "Player" settles the search: if it has no Player component the result is
    // null and the rider is not tried.
    if (GameObject* onFoot = GameObject::Find("Player")) return onFoot->GetComponent<Player>();
    if (Vehicle* v = Vehicle::Ridden())
        if (GameObject* rider = v->Rider()) return rider->GetComponent<Player>();
    return nullptr;
}

GameObject* FindPlayerObject() {
    Player* p = FindPlayer();
    return p ? p->gameObject : nullptr;
}

// ---- copies and panels -----------------------------------------------------------------------

std::string WithoutClone(const std::string& name) {
    static const std::string suffix = "(Clone)";
    std::string out = name;
    // The search resumes where the text was cut, so directly repeated suffixes go too:
    // "Bike(Clone)(Clone)" becomes "Bike".
    for (size_t at = out.find(suffix); at != std::string::npos; at = out.find(suffix, at)) out.erase(at, suffix.size());
    return out;
}

GameObject* CreatePanel(const TemplateRef& t, Transform* parent) {
    // An empty template reference gives null, as does a copy that could not be made, so callers
    // must check the result before using the panel.
    if (!t.get) return nullptr;
    GameObject* go = World::Current()->Instantiate(*t.get, parent);
    if (go) go->name = WithoutClone(go->name);
    return go;
}

void Colour(Transform& root, const std::string& path, const Color& c) {
    if (Transform* t = At(root, path))
        if (auto* image = t->gameObject->GetComponent<Image>()) image->color = c;
}

Text* TextAt(Transform& root, const std::string& path) {
    Transform* t = At(root, path);
    return t ? t->gameObject->GetComponent<Text>() : nullptr;
}

void ShowPicture(Transform& root, const std::string& path, const std::string& picture) {
    if (Transform* t = At(root, path))
        if (auto* image = t->gameObject->GetComponent<Image>()) image->SetPicture(picture);
}

void SendToTouch(const std::string& message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

void SendToTouch(const std::string& message, const std::string& text) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message, text);
}

// ---- the pointer -----------------------------------------------------------------------------

void FreeCursor() {
    // Each setting is written only when it differs, so calling this every frame while a panel is
    // open causes no repeated changes.
    if (Input::CursorLock() != CursorLockMode::None) Input::SetCursorLock(CursorLockMode::None);
    if (!Input::CursorVisible()) Input::SetCursorVisible(true);
}

void RestoreCursor() {
    GameObject* im = GameObject::Find("InputManager");
    auto* input = im ? im->GetComponent<InputManager>() : nullptr;
    // Without an input service or a chosen input type the pointer stays as it is, as it does with
    // touch.
    if (!input || !input->inputType || *input->inputType == InputManager::kTouch) return;
    Input::SetCursorLock(CursorLockMode::Locked);
    Input::SetCursorVisible(false);
}

// ---- turning towards a vehicle ---------------------------------------------------------------

void TurnTowards(Player& player, const Vec3& target, float factor) {
    Transform& body = *player.transform;
    // Only the yaw is used for the body, so it stays upright even when the target lies higher or
    // lower.
    const float yaw = math::EulerAngles(math::LookRotation(target - body.Position())).y;
    body.SetRotation(math::RotationBlend(body.Rotation(), math::Euler(0, yaw, 0), factor));
    if (GameObject* cam = player.cam.Get()) {
        Transform& view = cam->transform;
        // Measured from the camera's own position, which can differ from the body's, and after the
        // body has turned. The goal is a local rotation with zero yaw and roll, so the blend also
        // takes out any sideways tilt of the view.
        const float pitch = math::EulerAngles(math::LookRotation(target - view.Position())).x;
        view.SetLocalRotation(math::RotationBlend(view.LocalRotation(), math::Euler(pitch, 0, 0), factor));
    }
}

// ---- amounts ---------------------------------------------------------------------------------

std::string FloatText(float value) {
    char buffer[32];
    // Seven digits hide the float's rounding tail: 149.85 is stored as about 149.850006 and still
    // prints as "149.85". From ten million upwards %g changes to exponent form, so 12345678 prints
    // as "1.234568e+07"; 32 characters hold either form.
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

int IndexByName(const MotorbikeData& item, const std::vector<MotorbikeData>& list) {
    // Runs from the back so that the last of several equal names wins. The index is a signed int
    // because the loop ends by going below zero; an empty list starts at -1 and falls straight
    // through.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (list[static_cast<size_t>(i)].name == item.name) return i;
    return -1;
}

// ---- vehicles --------------------------------------------------------------------------------

void SetOwnBoxColliders(GameObject& vehicle, bool enabled) {
    // Only box colliders are switched; colliders of another kind on the vehicle keep their state.
    for (BoxCollider* box : vehicle.GetComponents<BoxCollider>()) box->SetEnabled(enabled);
}

}  // namespace kal::garage
