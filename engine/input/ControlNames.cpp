// The names players know controls by (Input::ControlName).
//
// Sections: controller labels · keyboard and mouse · the lookup
#include <array>
#include <cctype>
#include <map>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputState.h"

namespace kal {

namespace {

// ---- controller labels ----------------------------------------------------------------------

// What each style prints on the engine's controller buttons, in the order of "joystick button 0"
// .. "19" (InputModule's button order: east, start, north, back, shoulders, west, left stick
// press, guide, south, right stick press, d-pad up, down, left, right, misc, four paddles). The
// places are SDL's (the same physical place on every pad); only the print differs.
struct StyleLabels {
    std::array<const char*, input::kPadButtons> buttons;
    const char* leftTrigger;
    const char* rightTrigger;
};

constexpr const char* kUp = "Direcional ↑";
constexpr const char* kDown = "Direcional ↓";
constexpr const char* kLeft = "Direcional ←";
constexpr const char* kRight = "Direcional →";

constexpr StyleLabels kXbox{{"B",  "Start", "Y",   "Back", "LB",   "RB",    "X",  "LS", "Xbox", "A",
                             "RS", kUp,     kDown, kLeft,  kRight, "Share", "P1", "P2", "P3",   "P4"},
                            "LT",
                            "RT"};
constexpr StyleLabels kPlayStation{{"○",  "Options", "△",   "Share", "L1",   "R1",        "□",  "L3", "PS", "✕",
                                    "R3", kUp,       kDown, kLeft,   kRight, "Microfone", "P1", "P2", "P3", "P4"},
                                   "L2",
                                   "R2"};
// Nintendo prints A in the east and B in the south, X in the north and Y in the west.
constexpr StyleLabels kNintendo{{"A",  "+", "X",   "−",   "L",    "R",       "Y",  "L3", "Home", "B",
                                 "R3", kUp, kDown, kLeft, kRight, "Captura", "P1", "P2", "P3",   "P4"},
                                "ZL",
                                "ZR"};

const StyleLabels* LabelsOf(ControllerStyle style) {
    switch (style) {
        case ControllerStyle::PlayStation: return &kPlayStation;
        case ControllerStyle::Nintendo: return &kNintendo;
        case ControllerStyle::Xbox: return &kXbox;
        case ControllerStyle::Unmapped: return nullptr;
    }
    return nullptr;
}

// Parses the number after `prefix` (digits only, no sign); -1 if `s` is not prefix + number.
int NumberAfter(const std::string& s, const std::string& prefix) {
    if (s.size() <= prefix.size() || s.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])) || n > 1000) return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::string PadButtonName(int button, ControllerStyle style) {
    if (const StyleLabels* labels = LabelsOf(style)) return labels->buttons[static_cast<size_t>(button)];
    return "Botão " + std::to_string(button + 1);
}

// Axis n (1..28) of the engine's controller axes; `sign` 1 for the positive half, -1 for the
// negative one, 0 for the whole axis.
std::string PadAxisName(int n, int sign, ControllerStyle style) {
    const StyleLabels* labels = LabelsOf(style);
    struct Stick {
        const char* name;
        const char* positive;
        const char* negative;
        const char* whole;
    };
    // Axes 1, 2, 4, 5, 7 and 8; the triggers 3 and 6 have one direction only.
    static const std::map<int, Stick> sticks = {
        {1, {"Analógico esq.", "→", "←", "↔"}}, {2, {"Analógico esq.", "↓", "↑", "↕"}},
        {4, {"Analógico dir.", "→", "←", "↔"}}, {5, {"Analógico dir.", "↓", "↑", "↕"}},
        {7, {"Direcional", "↓", "↑", "↕"}},     {8, {"Direcional", "←", "→", "↔"}},
    };
    if (labels && n == 3) return labels->leftTrigger;
    if (labels && n == 6) return labels->rightTrigger;
    auto it = labels ? sticks.find(n) : sticks.end();
    if (it != sticks.end()) {
        const Stick& s = it->second;
        return std::string(s.name) + " " + (sign > 0 ? s.positive : sign < 0 ? s.negative : s.whole);
    }
    const std::string axis = "Eixo " + std::to_string(n);
    return sign > 0 ? axis + " +" : sign < 0 ? axis + " −" : axis;
}

// ---- keyboard and mouse ---------------------------------------------------------------------

const std::map<std::string, std::string>& KeyLabels() {
    static const std::map<std::string, std::string> m = {
        {"space", "Espaço"},
        {"return", "Enter"},
        {"enter", "Enter (teclado numérico)"},
        {"escape", "Esc"},
        {"up", "↑"},
        {"down", "↓"},
        {"left", "←"},
        {"right", "→"},
        {"left shift", "Shift"},
        {"right shift", "Shift direito"},
        {"left ctrl", "Ctrl"},
        {"right ctrl", "Ctrl direito"},
        {"left alt", "Alt"},
        {"right alt", "Alt Gr"},
        {"left cmd", "Super"},
        {"right cmd", "Super direito"},
        {"numlock", "Num Lock"},
        {"mouse 0", "Botão esquerdo do mouse"},
        {"mouse 1", "Botão direito do mouse"},
        {"mouse 2", "Botão do meio do mouse"},
        {"mouse 3", "Botão lateral do mouse"},
        {"mouse 4", "Botão lateral do mouse"},
        {"mouse 5", "Botão 6 do mouse"},
        {"mouse 6", "Botão 7 do mouse"},
        // The keyboard's named axes (engine/input/README.md): the keys that move them.
        {"KeyboardAxis1", "A / D"},
        {"KeyboardAxis2", "W / S"},
        {"KeyboardAxis3", "← / →"},
        {"KeyboardAxis4", "↑ / ↓"},
        {"KeyboardAxis5", "Page Up / Page Down"},
    };
    return m;
}

// "caps lock" -> "Caps Lock", "f5" -> "F5", "w" -> "W", "[5]" -> "5 (teclado numérico)".
std::string KeyName(const std::string& key) {
    if (auto it = KeyLabels().find(key); it != KeyLabels().end()) return it->second;
    if (key.size() == 3 && key.front() == '[' && key.back() == ']') return key.substr(1, 1) + " (teclado numérico)";
    std::string out = key;
    bool wordStart = true;
    for (char& c : out) {
        if (wordStart) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        wordStart = c == ' ';
    }
    return out;
}

}  // namespace

// ---- the lookup -----------------------------------------------------------------------------

std::string Input::ControlName(const std::string& binding, bool wholeAxis) {
    const ControllerStyle style = input::Get().padStyle;
    const int button = NumberAfter(binding, "joystick button ");
    if (button >= 0 && button < input::kPadButtons) return PadButtonName(button, style);
    // A "-" anywhere marks the negative half, as the controller source reads its bindings.
    std::string axis;
    for (char c : binding)
        if (c != '-') axis += c;
    const int n = NumberAfter(axis, "JoystickAxis");
    if (n >= 1 && n <= input::kPadAxes && Input::IsAxisName(axis)) {
        const int sign = wholeAxis ? 0 : axis.size() == binding.size() ? 1 : -1;
        return PadAxisName(n, sign, style);
    }
    if (Input::IsKeyName(binding) || Input::IsAxisName(binding)) return KeyName(binding);
    return binding;
}

}  // namespace kal
