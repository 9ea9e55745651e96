// The unified input state: twenty logical buttons and six axes, written by exactly one source.
//
// A persistent, unique service on the scene object "InputManager". Its three source objects are
// direct children (set in the template): the keyboard source, the controller source and "Touch".
// Exactly one is active; `inputType` says which (0 keyboard, 1 controller, 2 touch; empty until
// the first selection). Gameplay and panels read the fields directly:
//
//     auto* im = GameObject::Find("InputManager")->GetComponent<InputManager>();
//     if (im->button8Down) ...;            // one frame with keyboard/controller,
//                                          // until the next physics step with touch
//
// Source selection, each frame: a keyboard key going down selects the keyboard; a controller
// button going down or a controller axis pushed past half way selects the controller; a touch
// beginning (with no key or controller button down in the same frame) selects touch. On desktop
// the mouse is a finger while the cursor is free, so a mouse click then counts as a touch; with
// the cursor locked its buttons belong to the keyboard source. When the last controller is
// unplugged while it drives, the on-screen controls come back (touch is selected).
//
// Prompts name the control that works a logical input with the active source:
//
//     "Aperte " + im->ButtonName(9) + " para entregar"   // "Shift", "X", "□"; empty with touch
//
// A source that stops being the active one leaves nothing behind: every logical button it held
// reads Up in that frame and is clear afterwards, its axes read 0, and an explanation overlay of
// the touch controls that it left open is closed (which gives back the pause it holds).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kal {

class InputManager : public Component {
    KAL_COMPONENT(InputManager)
public:
    static constexpr int kButtons = 20;
    static constexpr int kAxes = 6;
    // Source codes of `inputType`.
    static constexpr int kKeyboard = 0;
    static constexpr int kJoystick = 1;
    static constexpr int kTouch = 2;

    // Down: went down in the source's current sampling period; Stay: held; Up: released in it.
    bool button1Down = false, button1Stay = false, button1Up = false;
    bool button2Down = false, button2Stay = false, button2Up = false;
    bool button3Down = false, button3Stay = false, button3Up = false;
    bool button4Down = false, button4Stay = false, button4Up = false;
    bool button5Down = false, button5Stay = false, button5Up = false;
    bool button6Down = false, button6Stay = false, button6Up = false;
    bool button7Down = false, button7Stay = false, button7Up = false;
    bool button8Down = false, button8Stay = false, button8Up = false;
    bool button9Down = false, button9Stay = false, button9Up = false;
    bool button10Down = false, button10Stay = false, button10Up = false;
    bool button11Down = false, button11Stay = false, button11Up = false;
    bool button12Down = false, button12Stay = false, button12Up = false;
    bool button13Down = false, button13Stay = false, button13Up = false;
    bool button14Down = false, button14Stay = false, button14Up = false;
    bool button15Down = false, button15Stay = false, button15Up = false;
    bool button16Down = false, button16Stay = false, button16Up = false;
    bool button17Down = false, button17Stay = false, button17Up = false;
    bool button18Down = false, button18Stay = false, button18Up = false;
    bool button19Down = false, button19Stay = false, button19Up = false;
    bool button20Down = false, button20Stay = false, button20Up = false;
    // Nominally -1..1. axis1/axis2 left stick x/y, axis3/axis4 right stick x/y (look);
    // axis5 is written by the keyboard only, axis6 by nobody.
    float axis1 = 0, axis2 = 0, axis3 = 0, axis4 = 0, axis5 = 0, axis6 = 0;

    Ref<GameObject> keyboard;
    Ref<GameObject> joystick;
    Ref<GameObject> touch;

    std::optional<int> inputType;
    // A source was selected since this component's last frame step.
    bool inputChanged = false;

    // The three flags of logical button n (1..20), for sources that work by number.
    struct ButtonFlags {
        bool& down;
        bool& stay;
        bool& up;
    };
    ButtonFlags Button(int n);
    // Logical axis n (1..6).
    float& Axis(int n);

    void SetKeyboard();
    void SetJoystick();
    void SetTouch();
    // Rebuilds the controller button names "joystick button 0" .. "joystick button 19".
    void SetupJoystickKeys();
    const std::vector<std::string>& JoystickKeys() const { return joystickKeys_; }

    // The name a player knows the control of logical button n (1..20) by, with the active
    // source: the key ("Shift", "Espaço") or what the driving controller prints on its binding
    // ("✕", "RT", "Direcional ↑"). Empty with touch (the on-screen button is its own prompt), before
    // the first selection, and for a button the active source does not serve.
    std::string ButtonName(int n) const;
    // The same for logical axis n (1..5): "W / S", "Analógico esq. ↕".
    std::string AxisName(int n) const;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<InputManager>& t);

private:
    void Select(int code);
    // Releases what the source `code` wrote, and clears those Up flags in a later frame that the
    // new source `next` does not overwrite or clear itself.
    void Release(int code, int next);
    void ClearReleasedUps();
    // Which kind of device input went down this frame.
    bool KeyboardWentDown() const;
    bool JoystickButtonWentDown() const;
    bool StickPushed();
    // The controller source's binding of slot `slot`, the defaults before it first ran.
    std::string JoystickBinding(int slot) const;

    std::vector<std::string> joystickKeys_;
    // Controller axes already past half way in the previous frame: holding a stick selects once.
    std::array<bool, 29> axisPushed_{};
    bool duplicate_ = false;
    std::vector<int> releasedUps_;
    int64_t releaseFrame_ = 0;
    int releaseClearedAbove_ = kButtons;
    int controllers_ = 0;
};

}  // namespace kal
