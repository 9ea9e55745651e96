// Input devices by name: keys, mouse buttons, controller buttons and axes, named axes, touches.
//
// Every query answers for the current frame. The input module samples the devices once at the
// start of each frame (World::Step, step 1); everything that happened since the previous frame
// shows up together: GetKeyDown is true in exactly one frame per press, GetKeyUp in exactly one
// frame per release. A press and release that arrive within one frame are spread over two
// frames, so a short tap is never lost.
//
// Names (engine/input/README.md has the full tables):
//   keys           "a".."z", "0".."9", "space", "escape", "tab", "return", "left shift",
//                  "left ctrl", "left alt", "caps lock", "up", "down", "left", "right", "f1"..
//   mouse buttons  "mouse 0" (left), "mouse 1" (right), "mouse 2" (middle), "mouse 3".."mouse 6"
//   controller     "joystick button 0".."joystick button 19" (through GetKey*),
//                  axes "JoystickAxis1".."JoystickAxis28" (through GetAxis*), in -1..1
//   named axes     "KeyboardAxis1".."KeyboardAxis5" (through GetAxis*), in -1..1
// An unknown name is logged once and reads as not pressed / 0.
//
// Positions (mouse, touches) are window pixels with the origin at the bottom-left corner.
//
// Tests and the replay player feed events through InputInject below; they take effect at the
// next frame's sampling, exactly like device events.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace kal {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    // Small and stable for the life of the touch: the lowest number not held by another touch.
    int fingerId = 0;
    Vec2 position{0, 0};
    // Movement since the previous frame.
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked };

// What a game controller prints on its controls, as SDL's controller database knows the pad:
// Xbox and most others A/B/X/Y (and any pad SDL maps without knowing its maker), PlayStation the
// four symbols, Nintendo A/B/X/Y in its own places; Unmapped is a joystick SDL has no mapping
// for, whose controls have numbers only.
enum class ControllerStyle { Xbox, PlayStation, Nintendo, Unmapped };

class Input {
public:
    // Keys, mouse buttons by "mouse N" and controller buttons by "joystick button N".
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    // 0 left, 1 right, 2 middle, 3..6 extra buttons.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();
    // Mouse motion of this frame in pixels (x right, y up); works while the cursor is locked.
    static Vec2 MouseDelta();
    static Vec2 MouseScrollDelta();

    // Named axes, -1..1. GetAxis smooths keyboard halves (they ramp in and fall back);
    // GetAxisRaw gives -1, 0 or 1 for keys. Mouse motion and controller axes are never smoothed.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);

    // Any key, mouse button or controller button held / gone down this frame.
    static bool AnyKey();
    static bool AnyKeyDown();

    static int TouchCount();
    // i in [0, TouchCount()); out of range gives a Canceled touch at (0, 0).
    static Touch GetTouch(int i);
    // When true (the default), the first real touch also acts as "mouse 0" and moves the mouse
    // position. The game turns it off so that a touch never presses a mouse button.
    static bool SimulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);
    // On desktop the left mouse button acts as one finger while the cursor is free (not locked).
    static bool MouseActsAsTouch();
    static void SetMouseActsAsTouch(bool on);

    // Locking the cursor keeps it in the window and reports motion only (MouseDelta, look axes);
    // a touch held by the mouse is cancelled. Visibility is separate, as on every platform.
    static CursorLockMode CursorLock();
    static void SetCursorLock(CursorLockMode mode);
    static bool CursorVisible();
    static void SetCursorVisible(bool visible);

    // Connected game controllers.
    static int ControllerCount();
    // The style of the controller that drives: the one last used (a button pressed or an axis
    // pushed past half way), else the first connected; Xbox when none is.
    static ControllerStyle ActiveControllerStyle();

    // The name a player knows a control by, in the game's language (Brazilian Portuguese), for
    // prompts and the controller setup: "Shift", "Espaço", "E", "Botão esquerdo do mouse",
    // "W / S" for a key, mouse button or keyboard axis; for a controller binding ("joystick
    // button 9", "JoystickAxis6", "-JoystickAxis7") what the active controller prints on it:
    // "A" or "✕", "RT" or "R2", "Direcional ↑". A controller axis names the half its sign gives
    // ("JoystickAxis1" the stick pushed right, "-JoystickAxis1" left) unless `wholeAxis` asks for
    // the axis as a whole ("Analógico esq. ↔"). An unknown binding is returned as it is.
    static std::string ControlName(const std::string& binding, bool wholeAxis = false);

    static bool IsKeyName(const std::string& name);
    static bool IsAxisName(const std::string& name);
    // Every key name GetKey knows, in a stable order (keyboard, mouse, controller).
    static const std::vector<std::string>& KeyNames();
};

// Events as the devices, tests and replays deliver them. The time is seconds since the input
// module started; it is filled in when the event is recorded.
struct InputEvent {
    enum class Kind {
        KeyDown,      // name
        KeyUp,        // name
        MouseDown,    // button
        MouseUp,      // button
        MouseMove,    // position
        MouseMotion,  // delta (relative motion; the only mouse movement while the cursor is locked)
        MouseWheel,   // delta
        TouchDown,    // finger, position
        TouchMove,    // finger, position
        TouchUp,      // finger, position
        PadDown,      // button (0..19)
        PadUp,        // button
        PadAxis,      // axis (1..28), value
    };
    Kind kind = Kind::KeyDown;
    double time = 0;
    std::string name;
    int button = 0;  // mouse or controller button, or controller axis number
    int finger = 0;  // the source's own finger number; ids handed to the game are GetTouch's
    Vec2 position{0, 0};
    bool hasPosition = true;  // mouse buttons: false keeps the current mouse position
    Vec2 delta{0, 0};
    float value = 0;
};

// Test injection: queued and applied at the next frame's sampling.
//
//     InputInject::KeyDown("f");  h.Step();  // GetKeyDown("f") in this frame
//     InputInject::KeyUp("f");    h.Step();
//     InputInject::TouchDown(0, {320, 180}); h.Step();  // TouchCount() == 1, phase Began
namespace InputInject {
void Event(const InputEvent& e);
void KeyDown(const std::string& name);
void KeyUp(const std::string& name);
void MouseDown(int button, Vec2 position);
void MouseUp(int button, Vec2 position);
void MouseMove(Vec2 position);
void MouseMotion(Vec2 delta);
void TouchDown(int finger, Vec2 position);
void TouchMove(int finger, Vec2 position);
void TouchUp(int finger, Vec2 position);
void PadButton(int button, bool down);
void PadAxis(int axis, float value);
// The style of the controller that drives, as the device layer would report it.
void PadStyle(ControllerStyle style);
// Clears every held key, touch and queued event, and the switches back to their defaults.
void ResetAll();
}  // namespace InputInject

}  // namespace kal
