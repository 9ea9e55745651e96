// Input queries and the per-frame sampling of events.
//
// Sections: key names · state and sampling · touches · named axes · queries · injection
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"

namespace kal {
namespace input {

// ---- key names ----------------------------------------------------------------------------------

namespace {

// A name's place in this list is its index in held, down and up, and the order is also what
// KeyNames returns. "a" is 0, "0" is 26, "f1" is 36, "space" is 51 and "mouse 0" is 107. The mouse
// buttons and the controller buttons must each stay one unbroken run in rising order, because
// MouseIndex and PadIndex add the button number to the first index of the run.
std::vector<std::string> BuildKeyNames() {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
    for (int i = 1; i <= 15; ++i) n.push_back("f" + std::to_string(i));
    for (const char* k :
         {"space",    "return",     "escape",      "tab",       "backspace",   "delete",       "insert",
          "home",     "end",        "page up",     "page down", "up",          "down",         "left",
          "right",    "left shift", "right shift", "left ctrl", "right ctrl",  "left alt",     "right alt",
          "left cmd", "right cmd",  "caps lock",   "numlock",   "scroll lock", "print screen", "pause",
          "menu",     "-",          "=",           "[",         "]",           "\\",           ";",
          "'",        "`",          ",",           ".",         "/",           "[0]",          "[1]",
          "[2]",      "[3]",        "[4]",         "[5]",       "[6]",         "[7]",          "[8]",
          "[9]",      "[.]",        "[/]",         "[*]",       "[-]",         "[+]",          "enter"})
        n.emplace_back(k);
    for (int i = 0; i < kMouseButtons; ++i) n.push_back("mouse " + std::to_string(i));
    for (int i = 0; i < kPadButtons; ++i) n.push_back("joystick button " + std::to_string(i));
    return n;
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = BuildKeyNames();
    return names;
}

// The reverse of Names(), built once on first use. emplace keeps the first entry, so a name listed
// twice would resolve to its earlier index.
const std::unordered_map<std::string, int>& NameIndex() {
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> m;
        for (size_t i = 0; i < Names().size(); ++i) m.emplace(Names()[i], static_cast<int>(i));
        return m;
    }();
    return index;
}

// Looked up by name once and then kept, so keys added in front of the mouse block move it without
// any constant to update.
int FirstMouseIndex() {
    static const int i = KeyIndex("mouse 0");
    return i;
}
int FirstPadIndex() {
    static const int i = KeyIndex("joystick button 0");
    return i;
}

}  // namespace

// Exact, case-sensitive match; -1 for an unknown name. It does not log, so it also serves plain
// tests such as IsKeyName; queries that should report a bad name go through CheckedKey.
int KeyIndex(const std::string& name) {
    auto it = NameIndex().find(name);
    return it == NameIndex().end() ? -1 : it->second;
}
// Range-checked before the addition, since button 7 or above would otherwise land in the
// controller block. For example "mouse 2" is 107 + 2 = 109.
int MouseIndex(int button) { return button >= 0 && button < kMouseButtons ? FirstMouseIndex() + button : -1; }
int PadIndex(int button) { return button >= 0 && button < kPadButtons ? FirstPadIndex() + button : -1; }
size_t KeyCount() { return Names().size(); }

// ---- state and sampling -------------------------------------------------------------------------

State& Get() {
    // Created on first use, with one flag per name in each array, so every index KeyIndex can
    // return is valid in held, down and up.
    static State s = [] {
        State st;
        st.held.assign(KeyCount(), 0);
        st.down.assign(KeyCount(), 0);
        st.up.assign(KeyCount(), 0);
        return st;
    }();
    return s;
}

// Assigns into the existing State, so references obtained from Get() stay valid. The flag arrays
// are sized again because the rest of the code indexes them without checking their length.
void Reset() {
    State& s = Get();
    // The set of names already reported is carried across the reset, so an unknown name is still
    // logged only once.
    std::set<std::string> warned = std::move(s.warned);
    s = State{};
    s.held.assign(KeyCount(), 0);
    s.down.assign(KeyCount(), 0);
    s.up.assign(KeyCount(), 0);
    s.warned = std::move(warned);
}

namespace {

// Finds the live touch of a source finger. Ended and cancelled records stay in the list until the
// next BeginSample and are skipped here. The pointer leads into the touches vector, so it must not
// be kept across a push_back or an erase.
TouchRecord* FindTouch(int sourceFinger) {
    for (TouchRecord& t : Get().touches)
        if (t.sourceFinger == sourceFinger && t.touch.phase != TouchPhase::Ended &&
            t.touch.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

// True while the finger's finished touch is still in the list. TouchBegin and the press handlers
// use it to hold back a new touch of the same finger until the game has seen the old one end.
bool TouchEndedThisFrame(int sourceFinger) {
    for (const TouchRecord& t : Get().touches)
        if (t.sourceFinger == sourceFinger &&
            (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled))
            return true;
    return false;
}

// Touches that ended this frame still count as using their id, so an id is not handed out again in
// the frame its touch ends. With ids 0 and 2 in the list the result is 1.
int LowestFreeFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const TouchRecord& t : Get().touches) used = used || t.touch.fingerId == id;
        if (!used) return id;
    }
}

// A control that went up this frame cannot go down again in it, and CanRelease is the mirror of
// that. Both are false for a negative index, so callers must drop unknown controls first or the
// event would be put off in every frame.
bool CanPress(int index) { return index >= 0 && !Get().up[index]; }
bool CanRelease(int index) { return index >= 0 && !Get().down[index]; }

void Press(int index) {
    State& s = Get();
    if (index < 0 || s.held[index]) return;  // key repeat, or a second device holding it
    s.held[index] = s.down[index] = 1;
    // Keys, mouse buttons and controller buttons all go down through here, which is why AnyKeyDown
    // covers all three.
    s.anyDown = true;
}

// Releasing something that is not held does nothing, so a stray "up" never shows as GetKeyUp.
void Release(int index) {
    State& s = Get();
    if (index < 0 || !s.held[index]) return;
    s.held[index] = 0;
    s.up[index] = 1;
}

// ---- touches ------------------------------------------------------------------------------------

bool TouchBegin(int sourceFinger, Vec2 p) {
    State& s = Get();
    // Checked again here although the callers test it first; they do so before changing any state
    // of their own.
    if (TouchEndedThisFrame(sourceFinger)) return false;
    if (TouchRecord* t = FindTouch(sourceFinger)) {  // a lost "up": treat as a move
        t->touch.deltaPosition += p - t->touch.position;
        t->touch.position = p;
        return true;
    }
    TouchRecord r;
    r.sourceFinger = sourceFinger;
    r.touch = Touch{LowestFreeFingerId(), p, Vec2(0, 0), TouchPhase::Began};
    s.touches.push_back(r);
    return true;
}

// Moves add up within a frame: from x = 100 to 110 and then to 105 gives a delta of 10 - 5 = 5. A
// finger without a live touch is ignored.
void TouchMoveTo(int sourceFinger, Vec2 p) {
    TouchRecord* t = FindTouch(sourceFinger);
    if (!t) return;
    t->touch.deltaPosition += p - t->touch.position;
    t->touch.position = p;
    // Only Stationary turns into Moved. A touch that began this frame stays Began even if it also
    // moved, so the game does not miss its start.
    if (t->touch.phase == TouchPhase::Stationary) t->touch.phase = TouchPhase::Moved;
}

// False only when the touch began this frame and its end has to wait. An unknown finger returns
// true, so its event counts as dealt with.
bool TouchEnd(int sourceFinger, Vec2 p, TouchPhase phase) {
    TouchRecord* t = FindTouch(sourceFinger);
    if (!t) return true;
    if (t->touch.phase == TouchPhase::Began) return false;
    t->touch.deltaPosition += p - t->touch.position;
    t->touch.position = p;
    t->touch.phase = phase;
    return true;
}

// The first real finger drives "mouse 0" while the simulation is on.
bool SimulatedMouseBegin(int finger, Vec2 p) {
    State& s = Get();
    // A simulatedFinger of -2 means that no finger drives the mouse. Further fingers return true
    // here and remain plain touches.
    if (!s.simulateMouse || s.simulatedFinger != -2) return true;
    const int m = MouseIndex(0);
    // If "mouse 0" is already held by something else, the finger does not take it over, so lifting
    // the finger will not release it either.
    if (s.held[m]) return true;
    if (!CanPress(m)) return false;
    s.simulatedFinger = finger;
    s.mousePosition = p;
    Press(m);
    return true;
}

// The stages of applying one event. Each returns false when the event must wait for the next
// frame: a press and its release (or a touch's begin and end) never fall into the same frame.

// Keys and controller buttons.
bool PressOrRelease(int index, bool down) {
    // An unknown control counts as applied; returning false would make its event wait for ever.
    if (index < 0) return true;
    if (down) {
        if (!CanPress(index)) return false;
        Press(index);
    } else {
        if (!CanRelease(index)) return false;
        Release(index);
    }
    return true;
}

// A mouse button; the left one also acts as a finger while the cursor is free.
bool MouseDown(const InputEvent& e) {
    State& s = Get();
    const int m = MouseIndex(e.button);
    if (m < 0) return true;
    if (!CanPress(m)) return false;
    const bool asTouch = e.button == 0 && s.mouseAsTouch && s.lock == CursorLockMode::None;
    // Both reasons to wait are tested before anything changes, so a refused event leaves no trace
    // and can be applied whole in a later frame.
    if (asTouch && TouchEndedThisFrame(kMouseFinger)) return false;
    s.mousePosition = e.position;
    Press(m);
    if (asTouch) TouchBegin(kMouseFinger, e.position);
    return true;
}

bool MouseUp(const InputEvent& e) {
    State& s = Get();
    const int m = MouseIndex(e.button);
    if (m < 0) return true;
    if (!CanRelease(m)) return false;
    // This does not ask whether the mouse still acts as a touch: the setting or the lock may have
    // changed since the press, and a live mouse touch must end with the button. Without one,
    // TouchEnd does nothing.
    if (e.button == 0) {
        TouchRecord* t = FindTouch(kMouseFinger);
        if (t && t->touch.phase == TouchPhase::Began) return false;
        TouchEnd(kMouseFinger, e.position, TouchPhase::Ended);
    }
    s.mousePosition = e.position;
    Release(m);
    return true;
}

// A real finger; the first one also drives "mouse 0" while that simulation is on.
bool FingerDown(const InputEvent& e) {
    if (TouchEndedThisFrame(e.finger)) return false;
    // This comes after the test for an ended touch because it can already press "mouse 0"; waiting
    // after that point would leave the event half applied.
    if (!SimulatedMouseBegin(e.finger, e.position)) return false;
    TouchBegin(e.finger, e.position);
    return true;
}

void FingerMove(const InputEvent& e) {
    State& s = Get();
    TouchMoveTo(e.finger, e.position);
    if (s.simulatedFinger == e.finger) s.mousePosition = e.position;
}

bool FingerUp(const InputEvent& e) {
    State& s = Get();
    TouchRecord* t = FindTouch(e.finger);
    if (t && t->touch.phase == TouchPhase::Began) return false;
    // Tests the finger and not the simulateMouse switch, so turning the simulation off in the
    // middle of a touch still releases "mouse 0" when the finger lifts.
    if (s.simulatedFinger == e.finger) {
        if (!CanRelease(MouseIndex(0))) return false;
        s.mousePosition = e.position;
        Release(MouseIndex(0));
        s.simulatedFinger = -2;
    }
    TouchEnd(e.finger, e.position, TouchPhase::Ended);
    return true;
}

// Sends one event to its handler and passes on whether it was applied. Works on a copy, because an
// event without a position is given the current mouse position first.
bool Apply(const InputEvent& in) {
    State& s = Get();
    InputEvent e = in;
    if (!e.hasPosition) e.position = s.mousePosition;
    using K = InputEvent::Kind;
    const bool touch = e.kind == K::TouchDown || e.kind == K::TouchMove || e.kind == K::TouchUp;
    if (touch && e.finger < 0) return true;  // negative numbers belong to the mouse finger
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp: return PressOrRelease(KeyIndex(e.name), e.kind == K::KeyDown);
        case K::MouseDown: return MouseDown(e);
        case K::MouseUp: return MouseUp(e);
        // The mouse finger follows the cursor only while it has a live touch; otherwise
        // TouchMoveTo finds nothing to move.
        case K::MouseMove:
            s.mousePosition = e.position;
            TouchMoveTo(kMouseFinger, e.position);
            return true;
        // Motion and wheel are summed over the frame, since several such events can arrive in one;
        // BeginSample sets both back to zero.
        case K::MouseMotion: s.mouseDelta += e.delta; return true;
        case K::MouseWheel: s.scroll += e.delta; return true;
        case K::TouchDown: return FingerDown(e);
        case K::TouchMove: FingerMove(e); return true;
        case K::TouchUp: return FingerUp(e);
        case K::PadDown:
        case K::PadUp: return PressOrRelease(PadIndex(e.button), e.kind == K::PadDown);
        // The axis number travels in the button field and counts from 1. Values that are not
        // finite are dropped and the rest are clamped to -1..1. An axis keeps its last value until
        // its next event, as BeginSample does not clear it.
        case K::PadAxis:
            if (e.button >= 1 && e.button <= kPadAxes && std::isfinite(e.value))
                s.padAxis[e.button] = std::clamp(e.value, -1.0f, 1.0f);
            return true;
    }
    return true;
}

// ---- named axes ---------------------------------------------------------------------------------

struct KeyboardAxisDef {
    // Up to two keys per direction; nullptr marks an unused place. A scale of 0 leaves that mouse
    // input out of the axis.
    const char* positive[2];
    const char* negative[2];
    float mouseX, mouseY, wheel;  // scale of mouse motion (per pixel) and wheel (per notch)
};

// Keep in step with engine/input/README.md.
constexpr KeyboardAxisDef kAxisDefs[kKeyboardAxes] = {
    {{"d", nullptr}, {"a", nullptr}, 0, 0, 0},                // 1 steering, sideways walking
    {{"w", nullptr}, {"s", nullptr}, 0, 0, 0},                // 2 throttle, forward walking
    {{"right", nullptr}, {"left", nullptr}, 0.1f, 0, 0},      // 3 look left and right
    {{"up", nullptr}, {"down", nullptr}, 0, 0.1f, 0},         // 4 look up and down
    {{"page up", nullptr}, {"page down", nullptr}, 0, 0, 1},  // 5 spare: wheel
};
// At 3 per second a held key takes a third of a second from 0 to full; a frame of 1/60 s adds
// 0.05.
constexpr float kAxisSensitivity = 3;  // per second, towards a pressed direction
constexpr float kAxisGravity = 3;      // per second, back to 0 when released

// Either key gives the full 1, and holding both gives no more. The index is used unchecked, so
// every name in kAxisDefs must be one that BuildKeyNames lists.
float KeyHalf(const char* const names[2]) {
    for (int i = 0; i < 2; ++i)
        if (names[i] && Get().held[KeyIndex(names[i])]) return 1;
    return 0;
}

// The axis counts from 0 here, so "KeyboardAxis1" is row 0. Holding both directions gives 1 - 1 =
// 0.
float RawKeys(int axis) {
    const KeyboardAxisDef& d = kAxisDefs[axis];
    return KeyHalf(d.positive) - KeyHalf(d.negative);
}

// Uses the motion summed for this frame, unclamped. On "KeyboardAxis3", 5 pixels to the right give
// 0.1 * 5 = 0.5, and from 10 pixels on AxisValue clamps the result to 1.
float MousePart(int axis) {
    const KeyboardAxisDef& d = kAxisDefs[axis];
    const State& s = Get();
    return d.mouseX * s.mouseDelta.x + d.mouseY * s.mouseDelta.y + d.wheel * s.scroll.y;
}

// Moves each smoothed key value towards what the keys ask for now. The min and max stop it exactly
// on the target: 0.98 + 0.05 becomes 1, not 1.03.
void SmoothAxes(float dt) {
    State& s = Get();
    for (int a = 0; a < kKeyboardAxes; ++a) {
        const float target = RawKeys(a);
        float& v = s.smoothed[a];
        // With v at 0.8 and the opposite key now held, v drops to 0 and reaches -0.05 in the same
        // 1/60 s frame, instead of first running back through the positive side.
        if (target != 0 && v * target < 0) v = 0;  // snap: reversing starts from the centre
        const float rate = target != 0 ? kAxisSensitivity : kAxisGravity;
        if (v < target) v = std::min(target, v + rate * dt);
        else if (v > target) v = std::max(target, v - rate * dt);
    }
}

// Parses "<prefix><n>" with n in [1, max]; 0 if it does not match.
int NumberedName(const std::string& name, const std::string& prefix, int max) {
    // The name must be longer than the prefix, so there is at least one character to parse and
    // name[prefix.size()] below is a real one.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Stopping once n has passed max keeps a long run of digits from overflowing the int.
        if (name[i] < '0' || name[i] > '9' || n > max) return 0;
        n = n * 10 + (name[i] - '0');
    }
    // Refuses leading zeros, so "JoystickAxis01" is not a second spelling of "JoystickAxis1".
    if (name[prefix.size()] == '0') return 0;
    return n >= 1 && n <= max ? n : 0;
}

// insert reports whether the text was new, so only the first use logs. The kind is part of the
// entry, so a name misused both as a key and as an axis is reported once for each.
void WarnOnce(const std::string& what, const std::string& name) {
    if (Get().warned.insert(what + name).second) log::Error("input: unknown " + what + " \"" + name + "\"");
}

// Mouse motion is added after the smoothing and also in raw mode, and the clamp keeps key plus
// mouse within -1..1. Controller axes ignore `raw`. The numbers count from 1, so 0 from
// NumberedName means "no match" and the next family is tried.
float AxisValue(const std::string& name, bool raw) {
    if (int n = NumberedName(name, "KeyboardAxis", kKeyboardAxes)) {
        const float keys = raw ? RawKeys(n - 1) : Get().smoothed[n - 1];
        return std::clamp(keys + MousePart(n - 1), -1.0f, 1.0f);
    }
    if (int n = NumberedName(name, "JoystickAxis", kPadAxes)) return Get().padAxis[n];
    WarnOnce("axis", name);
    return 0;
}

int CheckedKey(const std::string& name) {
    const int k = KeyIndex(name);
    if (k < 0) WarnOnce("key", name);
    return k;
}

}  // namespace

// Opens a frame: clears what lasts one frame only and leaves held keys, the mouse position and
// controller axes as they are. It must run before the frame's events are applied, or their down
// and up flags would be wiped.
void BeginSample(float) {
    State& s = Get();
    std::fill(s.down.begin(), s.down.end(), 0);
    std::fill(s.up.begin(), s.up.end(), 0);
    s.mouseDelta = s.scroll = Vec2(0, 0);
    s.anyDown = false;
    // Touches that finished in the last frame go first, so the game sees each Ended or Canceled
    // phase for one frame.
    std::erase_if(s.touches, [](const TouchRecord& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TouchRecord& t : s.touches) {
        // Began also lasts one frame only. Once the touch is Stationary, a move can mark it Moved
        // and an end that had to wait can go through.
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vec2(0, 0);
    }
    // Done after the removal above, so the cancelled touch stays visible through this frame and is
    // dropped at the next BeginSample.
    if (s.cancelMouseTouch) {
        s.cancelMouseTouch = false;
        if (TouchRecord* t = FindTouch(kMouseFinger)) t->touch.phase = TouchPhase::Canceled;
    }
}

// False means the event changed nothing and has to be offered again after the next BeginSample,
// which clears the flags that held it back.
bool ApplyEvent(const InputEvent& e) { return Apply(e); }

// Runs after the frame's events, so a key pressed in this frame already starts its ramp in it.
void EndSample(float unscaledDt) { SmoothAxes(unscaledDt); }

}  // namespace input

// ---- queries ------------------------------------------------------------------------------------

using input::Get;

// An unknown name gives -1 and stops before the array is indexed. GetKeyDown and GetKeyUp work the
// same way on their own arrays.
bool Input::GetKey(const std::string& name) {
    const int k = input::CheckedKey(name);
    return k >= 0 && Get().held[k];
}
bool Input::GetKeyDown(const std::string& name) {
    const int k = input::CheckedKey(name);
    return k >= 0 && Get().down[k];
}
bool Input::GetKeyUp(const std::string& name) {
    const int k = input::CheckedKey(name);
    return k >= 0 && Get().up[k];
}
// Takes a number and not a name, so a button out of range simply reads as false and nothing is
// logged.
bool Input::GetMouseButton(int b) {
    const int k = input::MouseIndex(b);
    return k >= 0 && Get().held[k];
}
bool Input::GetMouseButtonDown(int b) {
    const int k = input::MouseIndex(b);
    return k >= 0 && Get().down[k];
}
bool Input::GetMouseButtonUp(int b) {
    const int k = input::MouseIndex(b);
    return k >= 0 && Get().up[k];
}
Vec2 Input::MousePosition() { return Get().mousePosition; }
Vec2 Input::MouseDelta() { return Get().mouseDelta; }
Vec2 Input::MouseScrollDelta() { return Get().scroll; }
float Input::GetAxis(const std::string& name) { return input::AxisValue(name, false); }
float Input::GetAxisRaw(const std::string& name) { return input::AxisValue(name, true); }
// Scans the held flags of every control, unlike AnyKeyDown, which reads a flag set by Press. A key
// held since an earlier frame therefore counts here but not there.
bool Input::AnyKey() {
    const auto& h = Get().held;
    return std::find(h.begin(), h.end(), 1) != h.end();
}
bool Input::AnyKeyDown() { return Get().anyDown; }
// Includes touches that ended or were cancelled this frame, so a loop up to this count also meets
// the final phase of each.
int Input::TouchCount() { return static_cast<int>(Get().touches.size()); }
Touch Input::GetTouch(int i) {
    const auto& t = Get().touches;
    if (i >= 0 && i < static_cast<int>(t.size())) return t[static_cast<size_t>(i)].touch;
    Touch none;
    none.phase = TouchPhase::Canceled;  // never a phantom new touch
    return none;
}
bool Input::SimulateMouseWithTouches() { return Get().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { Get().simulateMouse = on; }
bool Input::MouseActsAsTouch() { return Get().mouseAsTouch; }
// Turning it off only asks for the cancel; BeginSample carries it out, so the touch stays as it is
// for the rest of this frame.
void Input::SetMouseActsAsTouch(bool on) {
    if (!on) Get().cancelMouseTouch = true;
    Get().mouseAsTouch = on;
}
CursorLockMode Input::CursorLock() { return Get().lock; }
void Input::SetCursorLock(CursorLockMode mode) {
    // Only locking cancels the mouse's touch, again at the next BeginSample. While locked,
    // MouseDown starts no new one.
    if (mode == CursorLockMode::Locked) Get().cancelMouseTouch = true;
    Get().lock = mode;
}
bool Input::CursorVisible() { return Get().cursorVisible; }
void Input::SetCursorVisible(bool visible) { Get().cursorVisible = visible; }
int Input::ControllerCount() { return Get().controllers; }
ControllerStyle Input::ActiveControllerStyle() { return Get().padStyle; }
// Asks without logging, so callers can try a text that may not be a key name at all.
bool Input::IsKeyName(const std::string& name) { return input::KeyIndex(name) >= 0; }
bool Input::IsAxisName(const std::string& name) {
    return input::NumberedName(name, "KeyboardAxis", input::kKeyboardAxes) ||
           input::NumberedName(name, "JoystickAxis", input::kPadAxes);
}
const std::vector<std::string>& Input::KeyNames() { return input::Names(); }

// ---- injection ----------------------------------------------------------------------------------

namespace InputInject {
namespace {
InputEvent Make(InputEvent::Kind k) {
    InputEvent e;
    e.kind = k;
    return e;
}
}  // namespace

// Only queues the event; no query changes until it is applied during sampling.
void Event(const InputEvent& e) { Get().queue.push_back(e); }
void KeyDown(const std::string& name) {
    InputEvent e = Make(InputEvent::Kind::KeyDown);
    e.name = name;
    Event(e);
}
void KeyUp(const std::string& name) {
    InputEvent e = Make(InputEvent::Kind::KeyUp);
    e.name = name;
    Event(e);
}
void MouseDown(int button, Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::MouseDown);
    e.button = button;
    e.position = position;
    Event(e);
}
void MouseUp(int button, Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::MouseUp);
    e.button = button;
    e.position = position;
    Event(e);
}
void MouseMove(Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::MouseMove);
    e.position = position;
    Event(e);
}
// Feeds MouseDelta and the look axes but leaves MousePosition alone; use MouseMove for that.
void MouseMotion(Vec2 delta) {
    InputEvent e = Make(InputEvent::Kind::MouseMotion);
    e.delta = delta;
    Event(e);
}
// Finger numbers must be 0 or more, because Apply drops touch events with negative ones. The id
// the game sees comes from LowestFreeFingerId and can differ from this number.
void TouchDown(int finger, Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::TouchDown);
    e.finger = finger;
    e.position = position;
    Event(e);
}
void TouchMove(int finger, Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::TouchMove);
    e.finger = finger;
    e.position = position;
    Event(e);
}
void TouchUp(int finger, Vec2 position) {
    InputEvent e = Make(InputEvent::Kind::TouchUp);
    e.finger = finger;
    e.position = position;
    Event(e);
}
void PadButton(int button, bool down) {
    InputEvent e = Make(down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp);
    e.button = button;
    Event(e);
}
// The axis number, counted from 1, goes into the button field, where Apply reads it.
void PadAxis(int axis, float value) {
    InputEvent e = Make(InputEvent::Kind::PadAxis);
    e.button = axis;
    e.value = value;
    Event(e);
}
// Bypasses the queue, so the new style shows at once and not at the next sampling.
void PadStyle(ControllerStyle style) { Get().padStyle = style; }
void ResetAll() { input::Reset(); }
}  // namespace InputInject

}  // namespace kal
