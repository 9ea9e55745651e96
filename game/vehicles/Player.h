// The player on foot: the scene object "Player" (tag "Player") with a character capsule, carrying
// the main camera at eye height.
//
// Each frame it walks, runs and jumps the capsule under gravity, turns itself and the camera
// from the right stick, and mounts the vehicle whose trigger volume it stands in when the enter
// button (8) goes down. While riding, the object is an inactive child "Player" of the vehicle;
// the vehicle's dismount reactivates it, which takes the camera back.
//
// Speeds are scene units per second, turning rates degrees per second at full stick.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class CharacterController;
class InputManager;

class Player : public Component {
    KAL_COMPONENT(Player)
public:
    static constexpr float kEyeHeight = 0.7647058f;
    static constexpr float kPitchLimit = 45;
    // Seconds after a mount before the enter button works again.
    static constexpr float kEnterDelay = 0.1f;

    float walk = 2.5f;
    float run = 2;
    float jump = 5;
    float gravity = 20;
    float moveSensitivity = 1;
    float aimSensitivity = 1;
    Ref<CharacterController> controller;
    Ref<GameObject> cam;
    bool control = true;
    Vec3 moveDirection{0, 0, 0};
    Ref<InputManager> inputManager;
    std::string getMotorbike;
    float dontExitImediatly = 0;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    // Sets the speeds and the pointer lock for the selected input source; does nothing before
    // the first selection.
    void RefreshInput();
    // Mounts the vehicle in reach, if any.
    void GetVehicle();

    static void Describe(TypeBuilder<Player>& t);

private:
    void FindServices();
    // The main camera's object; made when the scene has none.
    GameObject* MainCameraObject();
    void TakeCamera();
    void Move(float dt);
    void Look(float dt);
    std::optional<int> refreshedType_;
};

// True when a tag names a vehicle the player can mount ("Motorbike" or "Car" in it).
bool IsVehicleTag(const std::string& tag);
// Sends the enter-button hint for an interaction kind ("Player", "Door") to the touch controls,
// as the saved first-use state asks: shown while still being learnt, blinking once learnt until
// that kind is used, nothing afterwards. Does nothing without the touch controls.
void HintButton8(const std::string& kind);

}  // namespace kal
