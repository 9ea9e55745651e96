// The per-user data directory: the save file, the preferences store and the picture cache live
// there. The app sets it from --data-dir or the platform default before any scene loads.
#pragma once

#include <string>

namespace kal::DataDir {

// The directory, without a trailing separator. Before Set: the platform default.
const std::string& Get();
// Uses `dir` from now on (created if missing). Also points the preferences store at it.
void Set(const std::string& dir);
// SDL's per-user directory for this game ("Tobrel"/"Kalvudrin"), without a trailing separator;
// the current directory if the platform has none.
std::string PlatformDefault();

}  // namespace kal::DataDir
