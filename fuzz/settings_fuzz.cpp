// The settings file: any text is read over the defaults or refused with an error naming the
// file, leaving the settings as they were.
#include <cstdlib>

#include "FuzzTarget.h"
#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kal::Settings s;
    std::string error;
    if (!kal::ParseSettings(kal::fuzz::Text(data, size), "Settings.json", s, error)) {
        if (error.rfind("Settings.json: ", 0) != 0 || s.adsGameId != kal::Settings{}.adsGameId) std::abort();
    }
    return 0;
}
