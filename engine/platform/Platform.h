// Starting the platform services from the command line: the data directory, the settings file,
// the clock. The app calls this once before the boot scene loads.
#pragma once

#include <string>

namespace kal {

struct PlatformOptions {
    std::string dataDir;       // empty: the platform's per-user directory
    std::string settingsFile;  // empty: "Settings.json" in the data directory, if it exists
    std::string now;           // "YYYY-MM-DD HH:MM:SS": the clock starts there and runs on
};

// False with a readable reason (naming the file and key of a bad setting, or the bad --now).
bool StartPlatform(const PlatformOptions& options, std::string& error);

}  // namespace kal
