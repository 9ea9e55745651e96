// Engine-internal: the line format of input recordings and hand-written replays
// (engine/input/README.md describes it for people).
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace kal::input {

// One event per line; "#" starts a comment, blank lines are skipped. Returns false with
// "line N: reason" in `error` at the first bad line. Times must not go backwards.
bool ParseReplay(std::istream& in, std::vector<InputEvent>& out, std::string& error);
// Parses one non-empty, non-comment line.
bool ParseReplayLine(const std::string& line, InputEvent& out, std::string& error);
// The line that ParseReplayLine reads back as the same event (without a newline).
std::string FormatReplayLine(const InputEvent& e);

}  // namespace kal::input
