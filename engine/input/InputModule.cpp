// The input module: SDL devices, replay files and recording around the sampling in Input.cpp.
//
// Sections: key and button mapping · controllers · module
#include "engine/input/InputModule.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/input/ReplayFormat.h"

namespace kal {

namespace {

// ---- key and button mapping ---------------------------------------------------------------------

const std::map<SDL_Keycode, std::string>& KeyMap() {
    // Built once, on the first call, by a lambda run in the initialiser; later calls return the
    // same map, so OnKey can look up keys without rebuilding it.
    static const std::map<SDL_Keycode, std::string> m = [] {
        std::map<SDL_Keycode, std::string> k;
        // SDL's keycodes for lower-case letters and digits equal their character codes, so the
        // character serves as both key and name here.
        for (char c = 'a'; c <= 'z'; ++c) k[c] = std::string(1, c);
        for (char c = '0'; c <= '9'; ++c) k[c] = std::string(1, c);
        const SDL_Keycode fkeys[] = {SDLK_F1, SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7, SDLK_F8,
                                     SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
        // The array starts at F1 but counts from 0, hence the + 1: i = 0 names "f1" and i = 14
        // names "f15". The bound 15 must match the length of fkeys.
        for (int i = 0; i < 15; ++i) k[fkeys[i]] = "f" + std::to_string(i + 1);
        const std::pair<SDL_Keycode, const char*> named[] = {{SDLK_SPACE, "space"},
                                                             {SDLK_RETURN, "return"},
                                                             {SDLK_ESCAPE, "escape"},
                                                             {SDLK_TAB, "tab"},
                                                             {SDLK_BACKSPACE, "backspace"},
                                                             {SDLK_DELETE, "delete"},
                                                             {SDLK_INSERT, "insert"},
                                                             {SDLK_HOME, "home"},
                                                             {SDLK_END, "end"},
                                                             {SDLK_PAGEUP, "page up"},
                                                             {SDLK_PAGEDOWN, "page down"},
                                                             {SDLK_UP, "up"},
                                                             {SDLK_DOWN, "down"},
                                                             {SDLK_LEFT, "left"},
                                                             {SDLK_RIGHT, "right"},
                                                             {SDLK_LSHIFT, "left shift"},
                                                             {SDLK_RSHIFT, "right shift"},
                                                             {SDLK_LCTRL, "left ctrl"},
                                                             {SDLK_RCTRL, "right ctrl"},
                                                             {SDLK_LALT, "left alt"},
                                                             {SDLK_RALT, "right alt"},
                                                             {SDLK_LGUI, "left cmd"},
                                                             {SDLK_RGUI, "right cmd"},
                                                             {SDLK_CAPSLOCK, "caps lock"},
                                                             {SDLK_NUMLOCKCLEAR, "numlock"},
                                                             {SDLK_SCROLLLOCK, "scroll lock"},
                                                             {SDLK_PRINTSCREEN, "print screen"},
                                                             {SDLK_PAUSE, "pause"},
                                                             {SDLK_APPLICATION, "menu"},
                                                             {SDLK_MINUS, "-"},
                                                             {SDLK_EQUALS, "="},
                                                             {SDLK_LEFTBRACKET, "["},
                                                             {SDLK_RIGHTBRACKET, "]"},
                                                             {SDLK_BACKSLASH, "\\"},
                                                             {SDLK_SEMICOLON, ";"},
                                                             {SDLK_QUOTE, "'"},
                                                             {SDLK_BACKQUOTE, "`"},
                                                             {SDLK_COMMA, ","},
                                                             {SDLK_PERIOD, "."},
                                                             {SDLK_SLASH, "/"},
                                                             {SDLK_KP_0, "[0]"},
                                                             {SDLK_KP_1, "[1]"},
                                                             {SDLK_KP_2, "[2]"},
                                                             {SDLK_KP_3, "[3]"},
                                                             {SDLK_KP_4, "[4]"},
                                                             {SDLK_KP_5, "[5]"},
                                                             {SDLK_KP_6, "[6]"},
                                                             {SDLK_KP_7, "[7]"},
                                                             {SDLK_KP_8, "[8]"},
                                                             {SDLK_KP_9, "[9]"},
                                                             {SDLK_KP_PERIOD, "[.]"},
                                                             {SDLK_KP_DIVIDE, "[/]"},
                                                             {SDLK_KP_MULTIPLY, "[*]"},
                                                             {SDLK_KP_MINUS, "[-]"},
                                                             {SDLK_KP_PLUS, "[+]"},
                                                             {SDLK_KP_ENTER, "enter"}};
        // A code missing from this table and the loops above has no name, and OnKey drops it.
        // Assignment means a code listed twice would keep its later name.
        for (const auto& [code, name] : named) k[code] = name;
        return k;
    }();
    return m;
}

// Turns SDL's button number into the engine's, which starts at 0 and puts right before middle,
// whereas SDL counts left 1, middle 2, right 3. A result of -1 means the button has no number
// here, and OnMouseButton pushes nothing for it.
int MouseButtonNumber(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        // Extra buttons continue the sequence after X2: 6 becomes 5 and 7 becomes 6. Anything from
        // 8 up gives -1, and so does 0 through the subtraction.
        default: return sdlButton <= 7 ? sdlButton - 1 : -1;
    }
}

// ---- controllers --------------------------------------------------------------------------------

// "joystick button N" for N = index; see engine/input/README.md for the reasons of this order.
constexpr SDL_GameControllerButton kPadButtonOrder[input::kPadButtons] = {
    SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_START,        SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_RIGHTSTICK,   SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_MISC1,     SDL_CONTROLLER_BUTTON_PADDLE1,      SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,   SDL_CONTROLLER_BUTTON_PADDLE4};

// Both dead zones are shares of full travel after Normalised. The stick value also serves the
// plain axes in ReadJoystick.
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;

// A signed 16-bit axis reaches -32768, which divided by 32767 falls just below -1; the clamp keeps
// the range exactly -1 to 1.
float Normalised(int16_t raw) { return std::clamp(raw / 32767.0f, -1.0f, 1.0f); }

// Stretches what lies beyond the dead zone back over 0 to 1, so output starts from 0 at the edge
// instead of jumping. With a dead zone of 0.15, 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 =
// 0.5, and 1 gives 1. It takes a magnitude, so callers with signed axes must restore the sign
// themselves, and the dead zone must stay below 1.
float Rescale(float magnitude, float deadZone) {
    return magnitude <= deadZone ? 0 : std::min(1.0f, (magnitude - deadZone) / (1 - deadZone));
}

// A stick's dead zone is round, so a diagonal push does not snap to an axis.
void Stick(float x, float y, float& outX, float& outY) {
    // The length can exceed 1 in the corners: a push of (1, 1) has length 1.41, which Rescale caps
    // at 1, so the output is about (0.71, 0.71).
    const float len = std::sqrt(x * x + y * y);
    const float scaled = Rescale(len, kStickDeadZone);
    // Dividing by the length leaves only the direction, which is then given the rescaled length.
    // The test avoids 0 / 0 for a perfectly centred stick.
    outX = len > 0 ? x / len * scaled : 0;
    outY = len > 0 ? y / len * scaled : 0;
}

// One reading of a pad, or of several merged. Button i follows kPadButtonOrder for mapped
// controllers and the device's own numbering for plain joysticks.
struct PadFrame {
    std::array<bool, input::kPadButtons> buttons{};
    // Axes are numbered from 1, so there is one extra element and slot 0 stays unused; loops over
    // axes run from 1 to kPadAxes inclusive.
    std::array<float, input::kPadAxes + 1> axes{};
};

// Whether `now` shows a deliberate use against the same pad's `before`: a button going down or an
// axis passing half way.
bool Used(const PadFrame& now, const PadFrame& before) {
    // Only a change from up to down counts, so a button kept down on an idle pad cannot claim
    // control again frame after frame.
    for (int i = 0; i < input::kPadButtons; ++i)
        if (now.buttons[i] && !before.buttons[i]) return true;
    // An axis counts when it crosses the threshold outwards: 0.45 to 0.55 is a use, 0.6 to 0.7 is
    // not. Small drift of a resting stick therefore does not take over.
    for (int a = 1; a <= input::kPadAxes; ++a)
        if (std::fabs(now.axes[a]) >= 0.5f && std::fabs(before.axes[a]) < 0.5f) return true;
    return false;
}

// Several pads read as one: a button is held when it is held on any, each axis reads the pad
// pushed furthest.
void Merge(PadFrame& into, const PadFrame& f) {
    for (int i = 0; i < input::kPadButtons; ++i) into.buttons[i] = into.buttons[i] || f.buttons[i];
    // Magnitudes are compared but the signed value is copied: 0.3 merged with -0.8 gives -0.8. On
    // a tie the value already in `into` stays.
    for (int a = 1; a <= input::kPadAxes; ++a)
        if (std::fabs(f.axes[a]) > std::fabs(into.axes[a])) into.axes[a] = f.axes[a];
}

// Chooses the style from the type SDL reports for an open controller. Types not listed, unknown
// ones included, get the default style.
ControllerStyle StyleOf(SDL_GameController* c) {
    switch (SDL_GameControllerGetType(c)) {
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5: return ControllerStyle::PlayStation;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return ControllerStyle::Nintendo;
        default: return ControllerStyle::Xbox;
    }
}

// Adds a mapped controller's state to f without clearing it first, so f must start as an empty
// frame unless several readings are meant to combine.
void ReadController(SDL_GameController* c, PadFrame& f) {
    for (int i = 0; i < input::kPadButtons; ++i)
        f.buttons[i] = f.buttons[i] || SDL_GameControllerGetButton(c, kPadButtonOrder[i]);
    // Axes go into a frame of their own first, because Stick overwrites its outputs; Merge then
    // combines them with f by magnitude. The buttons of this frame stay false and so change
    // nothing in the merge.
    PadFrame own;
    auto axis = [c](SDL_GameControllerAxis a) { return Normalised(SDL_GameControllerGetAxis(c, a)); };
    Stick(axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY), own.axes[1], own.axes[2]);
    Stick(axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY), own.axes[4], own.axes[5]);
    // SDL reports a mapped trigger from 0 to its maximum, not from a negative rest, so Rescale can
    // take it without handling a sign.
    own.axes[3] = Rescale(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), kTriggerDeadZone);
    own.axes[6] = Rescale(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), kTriggerDeadZone);
    auto held = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) ? 1.0f : 0.0f; };
    // The directional pad is reported as an axis as well as through its four entries in
    // kPadButtonOrder. Down gives 1 and up gives -1, the direction in which SDL's stick values
    // grow; both held at once cancel to 0.
    own.axes[7] = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) - held(SDL_CONTROLLER_BUTTON_DPAD_UP);
    own.axes[8] = held(SDL_CONTROLLER_BUTTON_DPAD_LEFT) - held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Merge(f, own);
}

// A joystick SDL has no controller mapping for: its own numbering, axes with a plain dead zone.
void ReadJoystick(SDL_Joystick* j, PadFrame& f) {
    // Buttons and axes beyond the engine's own counts are ignored. If SDL reports an error as a
    // negative count, the loops simply do not run.
    const int buttons = std::min(SDL_JoystickNumButtons(j), input::kPadButtons);
    for (int i = 0; i < buttons; ++i) f.buttons[i] = f.buttons[i] || SDL_JoystickGetButton(j, i);
    const int axes = std::min(SDL_JoystickNumAxes(j), input::kPadAxes);
    for (int i = 0; i < axes; ++i) {
        const float v = Normalised(SDL_JoystickGetAxis(j, i));
        // Rescale works on the magnitude, and copysign puts the direction back: -0.575 becomes 0.5
        // and then -0.5.
        const float dz = std::copysign(Rescale(std::fabs(v), kStickDeadZone), v);
        // The device counts axes from 0 and PadFrame from 1, hence the + 1. The comparison is the
        // same rule as in Merge, applied one axis at a time.
        if (std::fabs(dz) > std::fabs(f.axes[i + 1])) f.axes[i + 1] = dz;
    }
}

}  // namespace

// ---- module -------------------------------------------------------------------------------------

struct InputModule::Impl {
    // A copy of the settings. The replay path in it also decides Replaying, so it should not
    // change once the module runs.
    InputModuleDesc desc;
    // The unscaled time at construction, which Now subtracts to give the clock for both replaying
    // and recording.
    double start = 0;
    bool sdlInput = false;  // we initialised SDL's controller subsystem
    // The whole replay, parsed by Start. Events stay in the vector after use; replayNext is the
    // index of the first one not yet queued.
    std::vector<InputEvent> replay;
    size_t replayNext = 0;
    // Open only when a record file was asked for, so is_open doubles as the test for whether
    // recording is on.
    std::ofstream record;
    // Open handles owned by the module, keyed by SDL's instance id, which stays the same while a
    // device is connected. A device is in one of the two maps, never both, and its handle is
    // closed by CloseDevice or the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks;
    // Each pad's own reading of the previous frame, and the pad that drives: the one last used.
    std::map<SDL_JoystickID, PadFrame> padLast;
    // -1 means no pad has been used yet, or the one that drove has been unplugged; ReadActivePad
    // then merges all pads.
    SDL_JoystickID activePad = -1;
    // SDL's finger ids mapped to small numbers for the engine. An entry lives from touch down to
    // touch up.
    std::map<SDL_FingerID, int> fingers;
    // The combined reading that PollPads last turned into events, unlike padLast, which keeps the
    // pads apart.
    PadFrame lastPad;
    // What SyncCursor last told SDL. The initial values match SDL's own start state: no relative
    // mode, cursor shown.
    bool appliedLock = false;
    bool appliedVisible = true;

    // True for the module's whole life when a replay path is set, even after the last event has
    // been queued, so the devices do not take over at the end of a replay.
    bool Replaying() const { return !desc.replayFile.empty(); }
    // The one way device events enter the queue. Dropping them here during a replay keeps live
    // input out of it while SDL's events are still pumped; BeginFrame must add replayed events to
    // the queue directly.
    void Push(InputEvent e) {
        if (!Replaying()) input::Get().queue.push_back(std::move(e));
    }
    Vec2 WindowPoint(uint32_t windowId, float x, float y, bool normalised) const;
    void OnEvent(const SDL_Event& ev);
    void OnKey(const SDL_KeyboardEvent& k);
    void OnMouseButton(const SDL_MouseButtonEvent& b);
    void OnMouseMotion(const SDL_MouseMotionEvent& m);
    void OnMouseWheel(const SDL_MouseWheelEvent& w);
    void OnFinger(const SDL_TouchFingerEvent& f, InputEvent::Kind kind);
    void OpenDevice(int index);
    void CloseDevice(SDL_JoystickID id);
    void PollPads();
    PadFrame ReadActivePad();
    ControllerStyle StyleOfDevice(SDL_JoystickID id) const;
    void ReleaseEverything();
    void SyncCursor();
};

// Converts an SDL position, measured from the top left, to drawable pixels measured from the
// bottom left. With a 400x300 window and an 800x600 drawable, a mouse at (100, 50) scales to (200,
// 100) and becomes (200, 500). Touches are normalised, 0 to 1 over the window, so (0.5, 0.25)
// becomes (400, 450).
Vec2 InputModule::Impl::WindowPoint(uint32_t windowId, float x, float y, bool normalised) const {
    // Positions are in the drawable's pixels, as the UI lays out; SDL reports the mouse in window
    // units, which differ on a high-density screen (a phone's browser: the device pixel ratio).
    int w = desc.headlessWidth, h = desc.headlessHeight;
    // If the id matches no window, these headless sizes remain; both pairs are equal, so mouse
    // positions are not scaled.
    int dw = w, dh = h;
    if (SDL_Window* win = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(win, &w, &h);
        SDL_GL_GetDrawableSize(win, &dw, &dh);
        // An empty size from either call would give a zero or meaningless ratio, so the drawable
        // is taken to equal the window and the scale becomes 1.
        if (dw <= 0 || dh <= 0 || w <= 0 || h <= 0) {
            dw = w;
            dh = h;
        }
    }
    if (normalised) {
        x *= static_cast<float>(dw);
        y *= static_cast<float>(dh);
    } else if (w > 0 && h > 0) {
        x *= static_cast<float>(dw) / static_cast<float>(w);
        y *= static_cast<float>(dh) / static_cast<float>(h);
    }
    // The flip uses the drawable's height, so it has to come after the scaling to drawable pixels.
    return Vec2(x, static_cast<float>(dh) - y);
}

// Gives a finger a number on touch down, keeps it through the moves and frees it on touch up, so
// that the engine sees small, stable numbers instead of SDL's arbitrary ids.
void InputModule::Impl::OnFinger(const SDL_TouchFingerEvent& f, InputEvent::Kind kind) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's own copy of the mouse
    auto it = fingers.find(f.fingerId);
    if (it == fingers.end()) {
        // A move or release of a finger whose touch down was not seen is ignored, since there is
        // no number to report it under.
        if (kind != InputEvent::Kind::TouchDown) return;
        // Finds the lowest number not in use. With fingers 0, 1 and 2 down, lifting 1 frees it,
        // and the next touch becomes 1 while the others keep theirs.
        int n = 0;
        while (std::any_of(fingers.begin(), fingers.end(), [n](const auto& p) { return p.second == n; })) ++n;
        it = fingers.emplace(f.fingerId, n).first;
    }
    InputEvent e;
    e.kind = kind;
    e.finger = it->second;
    e.position = WindowPoint(f.windowID, f.x, f.y, true);
    // Erased only after the number has been copied into the event, because erasing invalidates the
    // iterator.
    if (kind == InputEvent::Kind::TouchUp) fingers.erase(it);
    Push(e);
}

// The stages of one SDL event, by device. SDL's own copies of touches as mouse events are dropped:
// touches arrive as touches.

void InputModule::Impl::OnKey(const SDL_KeyboardEvent& k) {
    // The system's auto-repeat sends more key-down events while a key is held; only the first is a
    // change of state.
    if (k.repeat) return;
    auto it = KeyMap().find(k.keysym.sym);
    if (it == KeyMap().end()) return;
    InputEvent e;
    e.kind = k.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.name = it->second;
    Push(e);
}

void InputModule::Impl::OnMouseButton(const SDL_MouseButtonEvent& b) {
    if (b.which == SDL_TOUCH_MOUSEID) return;
    InputEvent e;
    e.kind = b.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
    e.button = MouseButtonNumber(b.button);
    e.position = WindowPoint(b.windowID, float(b.x), float(b.y), false);
    // The number is checked here because MouseButtonNumber returns -1 for buttons the engine does
    // not name.
    if (e.button >= 0) Push(e);
}

// Relative motion always (a locked cursor reports only that), the position while the cursor is free.
void InputModule::Impl::OnMouseMotion(const SDL_MouseMotionEvent& m) {
    if (m.which == SDL_TOUCH_MOUSEID) return;
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMotion;
    // SDL's y grows downwards, so it is negated to agree with the upward y of WindowPoint. The
    // movement itself is not scaled to drawable pixels.
    e.delta = Vec2(float(m.xrel), float(-m.yrel));
    Push(e);
    // Asks SDL rather than appliedLock, so the answer reflects the mode really in force. In
    // relative mode the cursor's position carries no meaning.
    if (SDL_GetRelativeMouseMode()) return;
    InputEvent p;
    p.kind = InputEvent::Kind::MouseMove;
    p.position = WindowPoint(m.windowID, float(m.x), float(m.y), false);
    Push(p);
}

void InputModule::Impl::OnMouseWheel(const SDL_MouseWheelEvent& w) {
    if (w.which == SDL_TOUCH_MOUSEID) return;
    InputEvent e;
    e.kind = InputEvent::Kind::MouseWheel;
    // The precise values keep the fractions that smooth wheels and touchpads produce, which the
    // whole-step fields would lose.
    e.delta = Vec2(w.preciseX, w.preciseY);
    Push(e);
}

void InputModule::Impl::OnEvent(const SDL_Event& ev) {
    using K = InputEvent::Kind;
    switch (ev.type) {
        case SDL_QUIT:
            // Handled outside the input queue, so closing the window works during a replay too.
            // There may be no current world, hence the test.
            if (World* w = World::Current()) w->Quit();
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: OnKey(ev.key); return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: OnMouseButton(ev.button); return;
        case SDL_MOUSEMOTION: OnMouseMotion(ev.motion); return;
        case SDL_MOUSEWHEEL: OnMouseWheel(ev.wheel); return;
        case SDL_FINGERDOWN: OnFinger(ev.tfinger, K::TouchDown); return;
        case SDL_FINGERMOTION: OnFinger(ev.tfinger, K::TouchMove); return;
        case SDL_FINGERUP: OnFinger(ev.tfinger, K::TouchUp); return;
        // The two device events use `which` differently: on arrival it is a device index, on
        // removal an instance id. SDL also sends arrivals for devices already connected when its
        // subsystem starts, so Start needs no scan.
        case SDL_JOYDEVICEADDED: OpenDevice(ev.jdevice.which); return;
        case SDL_JOYDEVICEREMOVED: CloseDevice(ev.jdevice.which); return;
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus would otherwise stay held.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
            return;
        default: return;
    }
}

void InputModule::Impl::OpenDevice(int index) {
    if (!sdlInput) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // An arrival can be reported for a device that is already open; opening it again would take a
    // second reference that nothing here would close.
    if (controllers.count(id) || joysticks.count(id)) return;
    // Prefers SDL's controller interface, which gives a common layout, and falls back to the raw
    // joystick where there is no mapping. A device that fails to open is left out of both maps and
    // so out of the count.
    if (SDL_IsGameController(index)) {
        if (SDL_GameController* c = SDL_GameControllerOpen(index)) controllers[id] = c;
    } else if (SDL_Joystick* j = SDL_JoystickOpen(index)) {
        joysticks[id] = j;
    }
    input::Get().controllers = static_cast<int>(controllers.size() + joysticks.size());
}

// Closes the handle and forgets it, but sends no releases: PollPads finds the pad's buttons gone
// on its next reading and sends them then. An id that was never opened matches neither map and
// changes nothing.
void InputModule::Impl::CloseDevice(SDL_JoystickID id) {
    if (auto it = controllers.find(id); it != controllers.end()) {
        SDL_GameControllerClose(it->second);
        controllers.erase(it);
    }
    if (auto it = joysticks.find(id); it != joysticks.end()) {
        SDL_JoystickClose(it->second);
        joysticks.erase(it);
    }
    input::Get().controllers = static_cast<int>(controllers.size() + joysticks.size());
}

ControllerStyle InputModule::Impl::StyleOfDevice(SDL_JoystickID id) const {
    if (auto it = controllers.find(id); it != controllers.end()) return StyleOf(it->second);
    return joysticks.count(id) ? ControllerStyle::Unmapped : ControllerStyle::Xbox;
}

// With two pads connected the one last used drives alone, so a second pad resting on the sofa
// neither holds buttons nor steers; until one is used they read as one.
PadFrame InputModule::Impl::ReadActivePad() {
    std::map<SDL_JoystickID, PadFrame> frames;
    for (const auto& [id, c] : controllers) ReadController(c, frames[id]);
    for (const auto& [id, j] : joysticks) ReadJoystick(j, frames[id]);
    // The driving pad may have been closed since the last frame; without this reset its id would
    // select an empty frame below and silence the remaining pads.
    if (!frames.count(activePad)) activePad = -1;
    // A pad's first reading is where it rests, not a use (some joysticks rest a trigger at -1).
    for (const auto& [id, f] : frames)
        if (auto last = padLast.find(id); id != activePad && last != padLast.end() && Used(f, last->second))
            activePad = id;
    // Replacing the whole map also drops unplugged pads. Must follow the loop above, which
    // compares against the old readings.
    padLast = frames;
    // With no driving pad the style comes from the connected pad with the lowest id; with none
    // connected, -1 matches no device and yields the default.
    input::Get().padStyle = StyleOfDevice(activePad >= 0 ? activePad : frames.empty() ? -1 : frames.begin()->first);
    if (activePad >= 0) return frames[activePad];
    PadFrame merged;
    for (const auto& [id, f] : frames) Merge(merged, f);
    return merged;
}

// Controllers are read as a whole each frame; changes become events, so an unplugged
// controller releases what it held and a recording sees controller input like any other.
void InputModule::Impl::PollPads() {
    if (!sdlInput || Replaying()) return;
    // Compared with lastPad below, so a change of driving pad needs no special case. If one pad
    // holds button 3 and another takes over by pressing 0, the result is PadDown 0 followed by
    // PadUp 3.
    const PadFrame now = ReadActivePad();
    for (int i = 0; i < input::kPadButtons; ++i) {
        if (now.buttons[i] == lastPad.buttons[i]) continue;
        InputEvent e;
        e.kind = now.buttons[i] ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
        e.button = i;
        Push(e);
    }
    for (int a = 1; a <= input::kPadAxes; ++a) {
        // Exact comparison is enough, as an unchanged raw value gives the same float again. A
        // resting or steady axis thus adds nothing to the queue or a recording.
        if (now.axes[a] == lastPad.axes[a]) continue;
        InputEvent e;
        e.kind = InputEvent::Kind::PadAxis;
        // For axis events the button field carries the axis number, counted from 1.
        e.button = a;
        e.value = now.axes[a];
        Push(e);
    }
    lastPad = now;
}

// Queues a release for each key and mouse button that the sampled state shows as held. The state
// itself is not touched here; it changes when SampleFrame takes the events from the queue.
void InputModule::Impl::ReleaseEverything() {
    const input::State& s = input::Get();
    const auto& names = Input::KeyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // Names and held flags share one index. Pad buttons are skipped because PollPads reads
        // their real state each frame and sends their releases itself.
        if (!s.held[i] || names[i].rfind("joystick", 0) == 0) continue;
        InputEvent e;
        if (names[i].rfind("mouse ", 0) == 0) {
            e.kind = InputEvent::Kind::MouseUp;
            // The number follows the six characters of "mouse ", so "mouse 2" gives 2. It is
            // already the engine's numbering and must not pass through MouseButtonNumber.
            e.button = std::stoi(names[i].substr(6));
            e.position = s.mousePosition;
        } else {
            e.kind = InputEvent::Kind::KeyUp;
            e.name = names[i];
        }
        Push(e);
    }
}

// Carries the requested cursor state over to SDL, calling it only on a change.
void InputModule::Impl::SyncCursor() {
    // Without video there is no cursor to set. The applied values stay as they were, so a pending
    // request takes effect once video is up.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const bool lock = Input::CursorLock() == CursorLockMode::Locked;
    if (lock != appliedLock) {
        SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
        appliedLock = lock;
    }
    if (Input::CursorVisible() != appliedVisible) {
        appliedVisible = Input::CursorVisible();
        SDL_ShowCursor(appliedVisible ? SDL_ENABLE : SDL_DISABLE);
    }
}

// Clears the shared input state, so constructing a module discards whatever was queued or held
// before. The mouse then starts in the middle of the headless size, (320, 180) for 640x360, and
// must be set after the reset.
InputModule::InputModule(const InputModuleDesc& desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = desc;
    impl_->start = Time::unscaledTime;
    input::Reset();
    input::Get().mousePosition = Vec2(desc.headlessWidth / 2.0f, desc.headlessHeight / 2.0f);
}

// Handles are closed before the subsystem that owns them shuts down, and only if this module
// started it.
InputModule::~InputModule() {
    for (const auto& [id, c] : impl_->controllers) SDL_GameControllerClose(c);
    for (const auto& [id, j] : impl_->joysticks) SDL_JoystickClose(j);
    if (impl_->sdlInput) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Call once, before the first BeginFrame: until then no replay is loaded, no recording is open and
// no controllers are read.
bool InputModule::Start(std::string& error) {
    Impl& m = *impl_;
    if (!m.desc.replayFile.empty()) {
        std::ifstream in(m.desc.replayFile);
        // The comma expression stores the message and then returns false.
        if (!in) return error = "cannot read the replay file " + m.desc.replayFile, false;
        std::string why;
        if (!input::ParseReplay(in, m.replay, why)) return error = m.desc.replayFile + ": " + why, false;
    }
    // Opening truncates an existing file, so it comes after the replay has been parsed: a bad
    // replay fails first and leaves an earlier recording intact.
    if (!m.desc.recordFile.empty()) {
        m.record.open(m.desc.recordFile, std::ios::trunc);
        if (!m.record) return error = "cannot write the record file " + m.desc.recordFile, false;
        m.record << "# input recording: <seconds> <device> <action> ...\n";
    }
    if (m.desc.devices && !m.Replaying()) {
        // Touches arrive as touches; SDL's mouse copies of them are dropped in OnEvent.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // Buttons by their place, not their print: a Nintendo pad's east button is "joystick
        // button 0" like every other pad's (ControlName gives its print, "A").
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        // A failure is only a warning. sdlInput stays false, which makes OpenDevice and PollPads
        // return at once, while keyboard, mouse and touch events go on as before.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) m.sdlInput = true;
        else log::Warn(std::string("input: no controller support: ") + SDL_GetError());
    }
    return true;
}

// Unscaled time keeps running at its own rate when game time is slowed or paused, so recorded
// times do not depend on the time scale.
double InputModule::Now() const { return Time::unscaledTime - impl_->start; }

// Cannot wrap below zero, as BeginFrame stops advancing replayNext at the end of the vector.
size_t InputModule::PendingReplayEvents() const { return impl_->replay.size() - impl_->replayNext; }

// Fills the queue from SDL events, then pads, then the replay, and only then samples it, so input
// that arrived before the frame takes effect within it. The cursor is synchronised last.
void InputModule::BeginFrame() {
    Impl& m = *impl_;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) m.OnEvent(ev);
    }
    m.PollPads();
    const double now = Now();
    // Queues what has come due and stops at the first later event, so the replay must be in time
    // order. At 0.25 s, events at 0.1 and 0.2 go in together and one at 0.9 waits. The small
    // margin absorbs rounding: an event at 2.5 is still due when the clock reads 2.4999995.
    while (m.replayNext < m.replay.size() && m.replay[m.replayNext].time <= now + 1e-6)
        input::Get().queue.push_back(m.replay[m.replayNext++]);
    input::SampleFrame(Time::unscaledDeltaTime, [&](const InputEvent& e) {
        if (!m.record.is_open()) return;
        InputEvent r = e;
        // Stamped with the frame's time, the same value the replay loop compares against, so
        // events applied together are written with one time and come due together on replay.
        r.time = now;
        m.record << input::FormatReplayLine(r) << '\n';
    });
    m.SyncCursor();
}

void InputModule::EndFrame() {
    // Flushing once a frame means that a crash loses little more than the current frame's events.
    if (impl_->record.is_open()) impl_->record.flush();
}

}  // namespace kal
