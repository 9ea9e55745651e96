/*
 * Turns a list of twenty text bindings into logical buttons and axes, once per frame, while the
 * component is enabled. OnEnable finds the InputManager on the parent object and loads the
 * defaults, and Refresh parses each binding into a plain name plus a kind. Update reads only those
 * parsed arrays, so a change to `inputs` has no effect until Refresh runs. The results go straight
 * into the manager's fields, and its Stay flags double as the pressed state of axis halves.
 */
#include "game/input/Joystick.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/input/InputManager.h"

namespace kal {

namespace {

// A sum of frame times falls short of a whole second by a rounding error; without this margin
// "held for 3 s" would count one frame late.
constexpr float kRounding = 1e-3f;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string WithoutMinus(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '-') out += c;
    return out;
}

}  // namespace

const std::array<const char*, Joystick::kSlots>& Joystick::DefaultInputs() {
    static const std::array<const char*, kSlots> defaults = {
        "joystick button 0", "joystick button 1",  "joystick button 2", "joystick button 3", "joystick button 4",
        "joystick button 5", "JoystickAxis3",      "JoystickAxis6",     "joystick button 6", "joystick button 7",
        "joystick button 9", "joystick button 10", "-JoystickAxis7",    "JoystickAxis7",     "JoystickAxis8",
        "-JoystickAxis8",    "JoystickAxis1",      "-JoystickAxis2",    "JoystickAxis4",     "-JoystickAxis5",
    };
    return defaults;
}

// The setup runs on the first enabling only. Later ones return at once, so bindings changed in the
// meantime are not reset to the defaults.
void Joystick::OnEnable() {
    if (bound_) return;
    bound_ = true;
    if (Transform* parent = transform->Parent()) inputManager_ = parent->gameObject->GetComponent<InputManager>();
    inputs.assign(DefaultInputs().begin(), DefaultInputs().end());
    Refresh();
}

void Joystick::Refresh() {
    // A list shorter than the slots (a bad layout) binds the missing slots to nothing.
    inputs.resize(kSlots);
    for (int i = 0; i < kButtons; ++i) {
        const std::string& key = inputs[static_cast<size_t>(i)];
        int& kind = buttonTypes_[static_cast<size_t>(i)];
        std::string& read = buttonKeys_[static_cast<size_t>(i)];
        if (!Contains(key, "Axis")) {
            kind = kButton;
            read = key;
        } else if (Contains(key, "-")) {
            // The sign lives on in the kind and leaves the name: "-JoystickAxis7" becomes
            // kNegativeHalf plus "JoystickAxis7", the name the axis is read by.
            kind = kNegativeHalf;
            read = WithoutMinus(key);
        } else {
            kind = kPositiveHalf;
            read = key;
        }
    }
    for (int i = 0; i < kAxes; ++i) {
        const std::string& key = inputs[static_cast<size_t>(kButtons + i)];
        const bool inverted = Contains(key, "-");
        axisTypes_[static_cast<size_t>(i)] = inverted ? kInverted : kDirect;
        axisKeys_[static_cast<size_t>(i)] = inverted ? WithoutMinus(key) : key;
    }
}

void Joystick::Update() {
    if (!inputManager_) return;
    WriteButtons();
    WriteAxes();
    HoldToToggleSetup();
}

void Joystick::WriteButtons() {
    for (int n = 1; n <= kButtons; ++n) {
        const std::string& key = ButtonKey(n);
        // ButtonFlags holds references, so the assignments to `b` below write the manager's own
        // fields.
        InputManager::ButtonFlags b = inputManager_->Button(n);
        if (ButtonKind(n) == kButton) {
            b.down = Input::GetKeyDown(key);
            b.stay = Input::GetKey(key);
            b.up = Input::GetKeyUp(key);
            continue;
        }
        // An axis half works like a button that goes down at half way: Stay is its memory.
        const float v = Input::GetAxisRaw(key);
        const bool past = ButtonKind(n) == kPositiveHalf ? v >= kHalfPress : v <= -kHalfPress;
        // Down and Up are cleared first, so each lasts one frame. Readings of 0.3, 0.6, 0.7 and
        // 0.2 on a positive half give nothing, Down with Stay, Stay alone, then Up.
        b.down = b.up = false;
        if (!b.stay && past) {
            b.down = b.stay = true;
        } else if (b.stay && !past) {
            b.stay = false;
            b.up = true;
        }
    }
}

void Joystick::WriteAxes() {
    for (int n = 1; n <= kAxes; ++n) {
        const float v = Input::GetAxisRaw(AxisKey(n));
        inputManager_->Axis(n) = AxisKind(n) == kInverted ? -v : v;
    }
}

void Joystick::HoldToToggleSetup() {
    if (!Input::GetKey("joystick button 0") || !Input::GetKey("joystick button 1")) {
        // Letting go of either button discards the time gathered so far, so separate short presses
        // never add up.
        holdButtonTime = 0;
        return;
    }
    // Real time: the combination includes the pause button, and the pause panel stops game time.
    holdButtonTime += Time::unscaledDeltaTime;
    if (holdButtonTime + kRounding < kSetupHold) return;
    if (GameObject* setup = joystickSetup.Get()) setup->SetActive(!setup->ActiveSelf());
    // Starting again from zero means that buttons still held switch the screen again only after
    // another full kSetupHold.
    holdButtonTime = 0;
}

void Joystick::Describe(TypeBuilder<Joystick>& t) {
    t.Field("joystickSetup", &Joystick::joystickSetup)
        .Field("holdButtonTime", &Joystick::holdButtonTime)
        .Field("inputs", &Joystick::inputs)
        .Method("Refresh", &Joystick::Refresh);
}

}  // namespace kal
