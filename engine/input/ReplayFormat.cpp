/*
 * Turns recording text into input events and back. ParseReplay strips comments and blank lines,
 * hands each remaining line to ParseReplayLine and checks that times do not run backwards.
 * ParseReplayLine reads time, device and action, then one parser per device carries on from the
 * same stream, relying on exactly those three words being consumed. Failures travel up as false
 * plus a reason, to which ParseReplay adds the line number. FormatReplayLine writes the forms
 * these parsers accept, so a change on one side needs its match on the other.
 */
#include "engine/input/ReplayFormat.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/input/InputState.h"

namespace kal::input {
namespace {

using K = InputEvent::Kind;

// Longest line accepted; a recording never comes near it.
constexpr size_t kMaxLine = 512;
// Latest event time accepted, in seconds (over 30 years): later times could not be written back.
constexpr double kMaxTime = 1e9;

// Takes one blank-separated word and requires strtod to use up all of it, so "1.5x" fails, where
// reading a double straight from the stream could take 1.5 and leave the x. Overflow such as 1e999
// becomes infinity and is refused too.
bool ReadNumber(std::istringstream& in, double& v) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    v = std::strtod(word.c_str(), &end);
    // The whole word: a number followed by a NUL byte and more is not a number.
    return end == word.c_str() + word.size() && !word.empty() && std::isfinite(v);
}

bool ReadFloat(std::istringstream& in, float& v) {
    double d;
    if (!ReadNumber(in, d) || std::fabs(d) > 1e7) return false;
    v = static_cast<float>(d);
    return true;
}

// Reads through a double, so "2.0" passes as 2 while "2.5" fails. The bounds are inclusive and
// come before the cast, which would be undefined for a value outside int.
bool ReadInt(std::istringstream& in, int& v, int lo, int hi) {
    double d;
    if (!ReadNumber(in, d) || d != std::floor(d) || d < lo || d > hi) return false;
    v = static_cast<int>(d);
    return true;
}

// Consumes the next word if there is one, so a caller that still wants it has to read the line
// again.
bool AtEnd(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}

// Inner blanks stay, since names such as "mouse 0" contain them; trimming the carriage return
// copes with Windows line ends. For a lone carriage return b is 0 and e is npos, so the length
// wraps to 0 and the result is empty.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t b = rest.find_first_not_of(" \t");
    const size_t e = rest.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : rest.substr(b, e - b + 1);
}

// "key down <name>": any name GetKey knows, mouse and controller buttons included.
bool ParseKey(const std::string& action, std::istringstream& in, InputEvent& e, std::string& error) {
    const bool down = action == "down";
    if (!down && action != "up") return error = "expected \"key down\" or \"key up\"", false;
    e.name = Rest(in);
    // Must come before the stoi calls below, which throw on text that does not start with a
    // number.
    if (KeyIndex(e.name) < 0) return error = "unknown key \"" + e.name + "\"", false;
    // Button names become the same events as the mouse and pad devices give: "key down mouse 3"
    // yields MouseDown with button 3 and an empty name. The prefix is 6 characters long here and
    // 16 for "joystick button ".
    if (e.name.rfind("mouse ", 0) == 0) {
        e.kind = down ? K::MouseDown : K::MouseUp;
        e.button = std::stoi(e.name.substr(6));
        e.hasPosition = false;
        e.name.clear();
    } else if (e.name.rfind("joystick button ", 0) == 0) {
        e.kind = down ? K::PadDown : K::PadUp;
        e.button = std::stoi(e.name.substr(16));
        e.name.clear();
    } else {
        e.kind = down ? K::KeyDown : K::KeyUp;
    }
    return true;
}

bool ParseMouse(const std::string& action, std::istringstream& in, InputEvent& e, std::string& error) {
    if (action == "down" || action == "up") {
        e.kind = action == "down" ? K::MouseDown : K::MouseUp;
        if (!ReadInt(in, e.button, 0, kMouseButtons - 1)) return error = "expected a mouse button 0 to 6", false;
        e.hasPosition = false;
        if (!AtEnd(in)) {
            e.hasPosition = true;
            // AtEnd has swallowed x, so the line is parsed afresh: str() returns the full text
            // however much has been read. The four skipped words are time, device, action and
            // button.
            std::istringstream again(in.str());
            std::string skip;
            again >> skip >> skip >> skip >> skip;
            if (!ReadFloat(again, e.position.x) || !ReadFloat(again, e.position.y) || !AtEnd(again))
                return error = "expected \"mouse " + action + " <button> [x y]\"", false;
        }
        return true;
    }
    if (action == "move") e.kind = K::MouseMove;
    else if (action == "motion") e.kind = K::MouseMotion;
    else if (action == "wheel") e.kind = K::MouseWheel;
    else return error = "unknown mouse action \"" + action + "\"", false;
    // A move carries an absolute position; motion and wheel fill delta instead.
    Vec2 v;
    if (!ReadFloat(in, v.x) || !ReadFloat(in, v.y) || !AtEnd(in))
        return error = "expected \"mouse " + action + " <x> <y>\"", false;
    (e.kind == K::MouseMove ? e.position : e.delta) = v;
    return true;
}

bool ParseTouch(const std::string& action, std::istringstream& in, InputEvent& e, std::string& error) {
    if (action == "down") e.kind = K::TouchDown;
    else if (action == "move") e.kind = K::TouchMove;
    else if (action == "up") e.kind = K::TouchUp;
    else return error = "unknown touch action \"" + action + "\"", false;
    if (!ReadFloat(in, e.position.x) || !ReadFloat(in, e.position.y))
        return error = "expected \"touch " + action + " <x> <y> [finger]\"", false;
    e.finger = 0;
    if (!AtEnd(in)) {
        std::istringstream again(in.str());
        std::string skip;
        // Five words this time: time, device, action, x and y. Without a finger on the line,
        // finger 0 stands.
        again >> skip >> skip >> skip >> skip >> skip;
        if (!ReadInt(again, e.finger, 0, 99) || !AtEnd(again)) return error = "expected a finger 0 to 99", false;
    }
    return true;
}

bool ParsePad(const std::string& action, std::istringstream& in, InputEvent& e, std::string& error) {
    if (action == "down" || action == "up") {
        e.kind = action == "down" ? K::PadDown : K::PadUp;
        if (!ReadInt(in, e.button, 0, kPadButtons - 1) || !AtEnd(in))
            return error = "expected a controller button 0 to 19", false;
        return true;
    }
    if (action != "axis") return error = "unknown pad action \"" + action + "\"", false;
    e.kind = K::PadAxis;
    // Axes count from 1, like the padAxis array, while buttons count from 0. The axis number
    // travels in e.button.
    if (!ReadInt(in, e.button, 1, kPadAxes)) return error = "expected a controller axis 1 to 28", false;
    if (!ReadFloat(in, e.value) || e.value < -1 || e.value > 1 || !AtEnd(in))
        return error = "expected an axis value from -1 to 1", false;
    return true;
}

// Nine significant digits are enough for a float to read back as the same value.
std::string Num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

bool ParseReplayLine(const std::string& line, InputEvent& e, std::string& error) {
    // ParseReplay passes only the text before "#", so a long comment does not count towards the
    // limit.
    if (line.size() > kMaxLine) return error = "line too long", false;
    std::istringstream in(line);
    double t;
    if (!ReadNumber(in, t) || t < 0 || t > kMaxTime)
        return error = "expected a time in seconds (0 to 1000000000) first", false;
    // Clears what the caller left in e. After a bad time e is untouched; after a later error it
    // may be partly filled.
    e = InputEvent{};
    e.time = t;
    std::string device, action;
    if (!(in >> device >> action)) return error = "expected \"<time> <device> <action> ...\"", false;
    if (device == "key") return ParseKey(action, in, e, error);
    if (device == "mouse") return ParseMouse(action, in, e, error);
    if (device == "touch") return ParseTouch(action, in, e, error);
    if (device == "pad") return ParsePad(action, in, e, error);
    return error = "unknown device \"" + device + "\" (key, mouse, touch or pad)", false;
}

// Appends to `out` without clearing it, and events read before a bad line stay there.
bool ParseReplay(std::istream& in, std::vector<InputEvent>& out, std::string& error) {
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        const std::string body = line.substr(0, hash);
        if (body.find_first_not_of(" \t\r") == std::string::npos) continue;
        InputEvent e;
        std::string why;
        if (!ParseReplayLine(body, e, why)) return error = "line " + std::to_string(number) + ": " + why, false;
        // Equal times pass, so several events can share one moment.
        if (e.time + 1e-9 < last)
            return error = "line " + std::to_string(number) + ": time " + Num(e.time) + " is before " + Num(last),
                   false;
        last = e.time;
        out.push_back(e);
    }
    return true;
}

std::string FormatReplayLine(const InputEvent& e) {
    char time[32];
    // Rounds to microseconds: 1.23456789 is written as 1.234568. Rounding cannot swap the order of
    // two times.
    std::snprintf(time, sizeof time, "%.6f", e.time);
    const std::string t = time;
    const std::string xy = Num(e.position.x) + " " + Num(e.position.y);
    switch (e.kind) {
        case K::KeyDown: return t + " key down " + e.name;
        case K::KeyUp: return t + " key up " + e.name;
        case K::MouseDown: return t + " mouse down " + std::to_string(e.button) + (e.hasPosition ? " " + xy : "");
        case K::MouseUp: return t + " mouse up " + std::to_string(e.button) + (e.hasPosition ? " " + xy : "");
        case K::MouseMove: return t + " mouse move " + xy;
        case K::MouseMotion: return t + " mouse motion " + Num(e.delta.x) + " " + Num(e.delta.y);
        case K::MouseWheel: return t + " mouse wheel " + Num(e.delta.x) + " " + Num(e.delta.y);
        case K::TouchDown: return t + " touch down " + xy + " " + std::to_string(e.finger);
        case K::TouchMove: return t + " touch move " + xy + " " + std::to_string(e.finger);
        case K::TouchUp: return t + " touch up " + xy + " " + std::to_string(e.finger);
        case K::PadDown: return t + " pad down " + std::to_string(e.button);
        case K::PadUp: return t + " pad up " + std::to_string(e.button);
        case K::PadAxis: return t + " pad axis " + std::to_string(e.button) + " " + Num(e.value);
    }
    return t;
}

}  // namespace kal::input
