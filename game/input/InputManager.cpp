#include "game/input/InputManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/input/Joystick.h"
#include "game/input/Keyboard.h"

namespace kal {

namespace {

using Flag = bool InputManager::*;
struct FlagSet {
    Flag down, stay, up;
};
#define KAL_BUTTON(n) \
    FlagSet { &InputManager::button##n##Down, &InputManager::button##n##Stay, &InputManager::button##n##Up }
const FlagSet kButtonFlags[InputManager::kButtons] = {
    KAL_BUTTON(1),  KAL_BUTTON(2),  KAL_BUTTON(3),  KAL_BUTTON(4),  KAL_BUTTON(5),  KAL_BUTTON(6),  KAL_BUTTON(7),
    KAL_BUTTON(8),  KAL_BUTTON(9),  KAL_BUTTON(10), KAL_BUTTON(11), KAL_BUTTON(12), KAL_BUTTON(13), KAL_BUTTON(14),
    KAL_BUTTON(15), KAL_BUTTON(16), KAL_BUTTON(17), KAL_BUTTON(18), KAL_BUTTON(19), KAL_BUTTON(20),
};
#undef KAL_BUTTON
float InputManager::*const kAxisFields[InputManager::kAxes] = {
    &InputManager::axis1, &InputManager::axis2, &InputManager::axis3,
    &InputManager::axis4, &InputManager::axis5, &InputManager::axis6,
};

// A controller axis counts as a deliberate push past this magnitude.
constexpr float kStickPush = 0.5f;
constexpr int kControllerAxes = 28;

// What each source writes: logical buttons 1..buttons and axes 1..axes (keyboard, controller,
// touch), and up to which button it clears an Up flag by itself (the keyboard and the controller
// overwrite theirs every frame, touch clears buttons 1 to 11 at its physics step).
struct Served {
    int buttons, axes, clearsUp;
};
constexpr Served kServed[3] = {{20, 5, 20}, {16, 4, 16}, {16, 4, 11}};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

InputManager::ButtonFlags InputManager::Button(int n) {
    const FlagSet& f = kButtonFlags[n - 1];
    return {this->*f.down, this->*f.stay, this->*f.up};
}

float& InputManager::Axis(int n) { return this->*kAxisFields[n - 1]; }

void InputManager::Awake() {
    // The instance that was there first stays; a copy from a later boot removes itself.
    for (InputManager* other : gameObject->world->FindObjectsOfType<InputManager>()) {
        if (other != this && !other->duplicate_) {
            duplicate_ = true;
            gameObject->world->Destroy(gameObject);
            return;
        }
    }
    gameObject->world->DontDestroyOnLoad(gameObject);
}

void InputManager::Start() {
    if (duplicate_) return;
    Input::SetSimulateMouseWithTouches(false);
    SetupJoystickKeys();
    // An axis that already rests past half way (some devices report triggers at -1) is not a
    // push: only a move past half way after this counts.
    StickPushed();
    SetTouch();
}

void InputManager::SetupJoystickKeys() {
    joystickKeys_.clear();
    for (int i = 0; i < kButtons; ++i) joystickKeys_.push_back("joystick button " + std::to_string(i));
}

void InputManager::SetKeyboard() { Select(kKeyboard); }
void InputManager::SetJoystick() { Select(kJoystick); }
void InputManager::SetTouch() { Select(kTouch); }

void InputManager::Select(int code) {
    if (inputType && *inputType == code) return;
    if (inputType) Release(*inputType, code);
    GameObject* sources[3] = {keyboard.Get(), joystick.Get(), touch.Get()};
    for (int i = 0; i < 3; ++i)
        if (sources[i]) sources[i]->SetActive(i == code);
    inputType = code;
    inputChanged = true;
}

void InputManager::Release(int code, int next) {
    // The overlay's own closing restores the touch layout; it must run while touch is still on.
    if (code == kTouch)
        if (GameObject* t = touch.Get()) t->SendMessage("ButtonInfoHide");
    const Served& s = kServed[code];
    releasedUps_.clear();
    for (int n = 1; n <= s.buttons; ++n) {
        ButtonFlags b = Button(n);
        if (b.stay) {
            b.up = true;
            releasedUps_.push_back(n);
        }
        b.stay = b.down = false;
    }
    for (int n = 1; n <= s.axes; ++n) Axis(n) = 0;
    releaseFrame_ = Time::frameCount;
    releaseClearedAbove_ = kServed[next].clearsUp;
}

void InputManager::ClearReleasedUps() {
    if (releasedUps_.empty() || Time::frameCount <= releaseFrame_) return;
    for (int n : releasedUps_)
        if (n > releaseClearedAbove_) Button(n).up = false;
    releasedUps_.clear();
}

bool InputManager::KeyboardWentDown() const {
    // While the cursor is free the mouse is a finger: its buttons select touch, not the keyboard.
    const bool mouseIsFinger = Input::MouseActsAsTouch() && Input::CursorLock() == CursorLockMode::None;
    for (const std::string& name : Input::KeyNames()) {
        if (StartsWith(name, "joystick")) continue;
        if (mouseIsFinger && StartsWith(name, "mouse ")) continue;
        if (Input::GetKeyDown(name)) return true;
    }
    return false;
}

bool InputManager::StickPushed() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int axis = 1; axis <= kControllerAxes; ++axis) v.push_back("JoystickAxis" + std::to_string(axis));
        return v;
    }();
    bool pushed = false;
    for (int axis = 1; axis <= kControllerAxes; ++axis) {
        const bool past = std::fabs(Input::GetAxisRaw(names[axis - 1])) >= kStickPush;
        if (past && !axisPushed_[axis]) pushed = true;
        axisPushed_[axis] = past;
    }
    return pushed;
}

bool InputManager::JoystickButtonWentDown() const {
    for (const std::string& name : joystickKeys_)
        if (Input::GetKeyDown(name)) return true;
    return false;
}

void InputManager::Update() {
    inputChanged = false;
    ClearReleasedUps();
    const int controllers = Input::ControllerCount();
    const bool lastPadGone = controllers == 0 && controllers_ > 0;
    const bool padsChanged = controllers != controllers_;
    controllers_ = controllers;
    if (lastPadGone && inputType == kJoystick) {
        SetTouch();
        return;
    }
    const bool anyDown = Input::AnyKeyDown();
    // Axes are scanned every frame, so that a stick held across a source change does not
    // select again: only a new push past half way counts. A pad plugged in with an axis resting
    // past half way (a trigger some joysticks report at -1) has pushed nothing.
    const bool stickPushed = StickPushed() && !padsChanged;
    if (anyDown && KeyboardWentDown()) {
        SetKeyboard();
        return;
    }
    if (stickPushed || (anyDown && JoystickButtonWentDown())) {
        SetJoystick();
        return;
    }
    // Only the first touch is examined, and only in the frame it began; a frame in which a key
    // or controller button went down has returned above, so it never selects touch. (A mouse
    // button of the mouse acting as a finger is not a key here.)
    if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) SetTouch();
}

std::string InputManager::JoystickBinding(int slot) const {
    const Joystick* pad = joystick ? joystick->GetComponent<Joystick>() : nullptr;
    if (pad && static_cast<int>(pad->inputs.size()) > slot) return pad->inputs[static_cast<size_t>(slot)];
    return Joystick::DefaultInputs()[static_cast<size_t>(slot)];
}

std::string InputManager::ButtonName(int n) const {
    if (!inputType || n < 1 || n > kButtons) return "";
    if (*inputType == kKeyboard) return Input::ControlName(Keyboard::ButtonKeys()[static_cast<size_t>(n - 1)]);
    if (*inputType == kJoystick && n <= Joystick::kButtons) return Input::ControlName(JoystickBinding(n - 1));
    return "";
}

std::string InputManager::AxisName(int n) const {
    if (!inputType || n < 1 || n > kAxes) return "";
    if (*inputType == kKeyboard && n <= 5) return Input::ControlName(Keyboard::AxisKeys()[static_cast<size_t>(n - 1)]);
    if (*inputType == kJoystick && n <= Joystick::kAxes)
        return Input::ControlName(JoystickBinding(Joystick::kButtons + n - 1), true);
    return "";
}

void InputManager::Describe(TypeBuilder<InputManager>& t) {
    t.Field("keyboard", &InputManager::keyboard)
        .Field("joystick", &InputManager::joystick)
        .Field("touch", &InputManager::touch)
        .Method("SetKeyboard", &InputManager::SetKeyboard)
        .Method("SetJoystick", &InputManager::SetJoystick)
        .Method("SetTouch", &InputManager::SetTouch)
        .Method("SetupJoystickKeys", &InputManager::SetupJoystickKeys);
}

}  // namespace kal
