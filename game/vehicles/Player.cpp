// Sections: hints · lookups and enabling · input refresh · frame step · vehicles
#include "game/vehicles/Player.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "game/common/DayNight.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/BlobShadow.h"

namespace kal {

// ---- hints --------------------------------------------------------------------------------------

bool IsVehicleTag(const std::string& tag) {
    // The match is by substring and respects case, so a tag such as "CarRed" counts while "car"
    // does not.
    return tag.find("Motorbike") != std::string::npos || tag.find("Car") != std::string::npos;
}

void HintButton8(const std::string& kind) {
    GameObject* touch = GameObject::Find("Touch");
    if (!touch) return;
    const Data& data = Database::data;
    // A count of 3 shows the button, -1 blinks it for kinds not yet in the list, and -2 sends
    // nothing.
    if (data.showButton8Count > -1) {
        touch->SendMessage("ShowButton8");
    } else if (data.showButton8Count == -1) {
        const auto& learnt = data.showButton8List;
        if (std::find(learnt.begin(), learnt.end(), kind) == learnt.end()) touch->SendMessage("BlinkButton8");
    }
}

// ---- lookups and enabling -----------------------------------------------------------------------

void Player::Awake() {
    FindServices();
    if (!GetComponent<BlobShadow>()) AddComponent<BlobShadow>()->size = Vec2(0.9f, 0.9f);
}

// Fills only the references that are still empty, so it can be called repeatedly: Awake, OnEnable
// and, while the input manager is missing, Update all do so.
void Player::FindServices() {
    if (!controller) controller = GetComponent<CharacterController>();
    if (!inputManager)
        if (GameObject* go = GameObject::Find("InputManager")) inputManager = go->GetComponent<InputManager>();
    if (!cam) cam = MainCameraObject();
}

GameObject* Player::MainCameraObject() {
    if (Camera* main = Camera::Main()) return main->gameObject;
    // A scene without a main camera still shows the player's view.
    GameObject* go = gameObject->world->CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->AddComponent<Camera>()->backgroundColor = DayNight::Current().background;
    return go;
}

void Player::OnEnable() {
    // The lookups come first because TakeCamera needs cam and RefreshInput needs the input
    // manager. This also runs when a dismount reactivates the player.
    FindServices();
    TakeCamera();
    control = true;
    RefreshInput();
}

void Player::TakeCamera() {
    if (!cam) return;
    cam->transform.SetParent(transform, false);
    // The camera may come back from a riding view in any pose, so both rotation and position are
    // reset; the earlier look pitch is lost.
    cam->transform.SetLocalRotation(math::Identity());
    cam->transform.SetLocalPosition(Vec3(0, kEyeHeight, 0));
}

// ---- input refresh ------------------------------------------------------------------------------

void Player::RefreshInput() {
    if (!inputManager || !inputManager->inputType) return;
    const int type = *inputManager->inputType;
    // Stored before the type is examined, so an unrecognised type is not tried again every frame.
    refreshedType_ = type;
    if (type == InputManager::kTouch) {
        Input::SetCursorLock(CursorLockMode::None);
        Input::SetCursorVisible(true);
        walk = 3.5f;
    } else if (type == InputManager::kKeyboard || type == InputManager::kJoystick) {
        Input::SetCursorLock(CursorLockMode::Locked);
        Input::SetCursorVisible(false);
        walk = 2.5f;
    } else {
        return;
    }
    // These assignments replace whatever the scene set in the fields registered by Describe; such
    // values last only until the first refresh.
    aimSensitivity = 1;
    run = 2;
    jump = 5;
    gravity = 20;
    moveSensitivity = 1;
}

// ---- frame step ---------------------------------------------------------------------------------

void Player::Update() {
    const float dt = Time::deltaTime;
    if (!inputManager) FindServices();
    // A source selected while the flag was cleared before this step still counts as a change.
    if (inputManager && (inputManager->inputChanged || inputManager->inputType != refreshedType_)) RefreshInput();

    if (inputManager && inputManager->inputType && controller) {
        const bool grounded = controller->IsGrounded();
        // With control off, a player in the air still falls, but one on the ground stands still;
        // turning the view always needs control.
        if (!grounded || control) {
            Move(dt);
            if (control) Look(dt);
        }
    }

    // GetVehicle zeroes this timer and then deactivates the player, so the delay is counted from
    // the dismount and the same press cannot mount again. At 0.04 seconds a frame, the button
    // works from the third frame.
    if (dontExitImediatly < kEnterDelay) dontExitImediatly += dt;
    if (inputManager && inputManager->button8Down && dontExitImediatly >= kEnterDelay) GetVehicle();
}

void Player::Move(float dt) {
    const InputManager& in = *inputManager;
    if (controller->IsGrounded()) {
        // The direction is rebuilt on every grounded frame, which also discards the fall speed
        // gathered in the air.
        moveDirection = transform->TransformDirection(Vec3(in.axis1, 0, in.axis2));
        const bool canRun = *in.inputType != InputManager::kTouch;
        const float speed = walk * (canRun && in.button9Stay ? run : 1.0f);
        moveDirection *= speed;
        // The downward push of the current speed keeps the capsule on slopes and steps; a take-off
        // frame goes without it, or a running jump (push equal to the jump speed) never leaves the ground.
        const bool takeOff = in.button11Stay;
        if (takeOff) moveDirection.y = jump;
        // The push goes only into this Move call, never into moveDirection. Were it stored,
        // walking off a ledge while running would start the fall at 5 units per second instead of
        // 0.
        const float push = takeOff ? 0 : speed;
        const float s = moveSensitivity;
        controller->Move(Vec3(moveDirection.x * s, (moveDirection.y - push) * s, moveDirection.z * s) * dt);
    } else {
        // The sideways speed from the last grounded frame is kept, so there is no steering in the
        // air. A jump of 5 against a gravity of 20 rises about 0.6 units.
        moveDirection.y -= gravity * dt;
        controller->Move(moveDirection * dt);
    }
}

void Player::Look(float dt) {
    const InputManager& in = *inputManager;
    // Yaw turns the whole body and pitch only the camera, so walking stays level wherever the
    // player looks.
    transform->Rotate(Vec3(0, in.axis3 * 100 * aimSensitivity * dt, 0));
    if (!cam) return;
    Transform& camTransform = cam->transform;
    camTransform.Rotate(Vec3(-in.axis4 * 100 * aimSensitivity * dt, 0, 0));
    // Angles are read as 0 to 360, with looking up just below 360. A pitch of 50 is therefore cut
    // to 45, and 300, which is 60 up, to 315.
    const float pitch = camTransform.LocalEulerAngles().x;
    if (pitch > kPitchLimit && pitch < 180) camTransform.SetLocalEulerAngles(Vec3(kPitchLimit, 0, 0));
    else if (pitch < 360 - kPitchLimit && pitch > 180) camTransform.SetLocalEulerAngles(Vec3(360 - kPitchLimit, 0, 0));
}

// ---- vehicles -----------------------------------------------------------------------------------

void Player::OnTriggerEnter(Collider* other) {
    if (!other || !IsVehicleTag(other->gameObject->tag)) return;
    // Only the name is kept, and GetVehicle searches for it again, so vehicle names have to be
    // unique in the scene.
    getMotorbike = other->gameObject->name;
    HintButton8("Player");
}

void Player::OnTriggerExit(Collider* other) {
    if (!other || !IsVehicleTag(other->gameObject->tag)) return;
    getMotorbike.clear();
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("HideButton8");
}

void Player::GetVehicle() {
    if (getMotorbike.empty()) return;
    GameObject* vehicle = GameObject::Find(getMotorbike);
    if (!vehicle) return;
    // The camera must leave before the player is deactivated below, or it would go inactive along
    // with its parent.
    if (cam) cam->transform.SetParent(nullptr, true);
    vehicle->SendMessage("SetState1");
    transform->SetParent(&vehicle->transform, true);
    transform->SetLocalPosition(Vec3(0, 0, 0));
    dontExitImediatly = 0;
    // Cleared so that the name does not linger and mount this vehicle again from elsewhere after
    // the dismount.
    getMotorbike.clear();
    gameObject->SetActive(false);
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("SaveButton8", "Player");
}

void Player::Describe(TypeBuilder<Player>& t) {
    t.Field("walk", &Player::walk)
        .Field("run", &Player::run)
        .Field("jump", &Player::jump)
        .Field("gravity", &Player::gravity)
        .Field("moveSensitivity", &Player::moveSensitivity)
        .Field("aimSensitivity", &Player::aimSensitivity)
        .Field("control", &Player::control)
        .Field("getMotorbike", &Player::getMotorbike)
        .Field("dontExitImediatly", &Player::dontExitImediatly)
        .Method("RefreshInput", &Player::RefreshInput)
        .Method("GetVehicle", &Player::GetVehicle);
}

}  // namespace kal
