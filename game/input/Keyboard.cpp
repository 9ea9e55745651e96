/*
 * Copies polled key and axis state into the InputManager on the parent object. OnEnable finds that
 * manager and fills the name arrays; Update then reads the engine's Input by those names and does
 * nothing when no manager was found.
 */
#include "game/input/Keyboard.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/input/InputManager.h"

namespace kal {

const std::array<const char*, 20>& Keyboard::ButtonKeys() {
    static const std::array<const char*, 20> keys = {
        "e",     "escape", "mouse 0", "left ctrl", "left alt", "caps lock", "mouse 2", "f",     "left shift", "mouse 1",
        "space", "tab",    "w",       "s",         "a",        "d",         "left",    "right", "up",         "down",
    };
    return keys;
}

const std::array<const char*, 5>& Keyboard::AxisKeys() {
    static const std::array<const char*, 5> axes = {
        "KeyboardAxis1", "KeyboardAxis2", "KeyboardAxis3", "KeyboardAxis4", "KeyboardAxis5",
    };
    return axes;
}

void Keyboard::OnEnable() {
    // Set before the lookup, so a failed lookup is not retried: the parent must already carry its
    // InputManager when this is first enabled.
    if (bound_) return;
    bound_ = true;
    if (Transform* parent = transform->Parent()) inputManager_ = parent->gameObject->GetComponent<InputManager>();
    for (size_t i = 0; i < buttonKeys_.size(); ++i) buttonKeys_[i] = ButtonKeys()[i];
    for (size_t i = 0; i < axisKeys_.size(); ++i) axisKeys_[i] = AxisKeys()[i];
}

void Keyboard::Update() {
    if (!inputManager_) return;
    for (int n = 1; n <= InputManager::kButtons; ++n) {
        // Buttons count from 1 and the array from 0: button 1 reads index 0, "e".
        const std::string& key = buttonKeys_[static_cast<size_t>(n - 1)];
        InputManager::ButtonFlags b = inputManager_->Button(n);
        b.down = Input::GetKeyDown(key);
        b.stay = Input::GetKey(key);
        b.up = Input::GetKeyUp(key);
    }
    for (int n = 1; n <= 5; ++n) inputManager_->Axis(n) = Input::GetAxis(axisKeys_[static_cast<size_t>(n - 1)]);
}

}  // namespace kal
