// Input replays: any text parses or gives "line N: reason"; every parsed event formats to a line
// that parses back to the same event.
#include <cstdlib>
#include <sstream>

#include "FuzzTarget.h"
#include "engine/input/ReplayFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(kal::fuzz::Text(data, size));
    std::vector<kal::InputEvent> events;
    std::string error;
    if (!kal::input::ParseReplay(in, events, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    for (const auto& e : events) {
        const std::string line = kal::input::FormatReplayLine(e);
        kal::InputEvent again;
        std::string why;
        if (!kal::input::ParseReplayLine(line, again, why) || kal::input::FormatReplayLine(again) != line) std::abort();
    }
    return 0;
}
