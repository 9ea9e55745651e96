/*
 * Keeps one directory path for the whole process. Get falls back to Set with the platform default
 * while the path is empty; Set never stores an empty path, so this happens at most once, and the
 * preferences store is opened on that route too.
 */
#include "engine/platform/DataDir.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

namespace kal::DataDir {
namespace {

std::string& Dir() {
    static std::string dir;
    return dir;
}

// Stops at one character so that "/" survives.
std::string StripSeparator(std::string d) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

}  // namespace

std::string PlatformDefault() {
    char* p = SDL_GetPrefPath("Tobrel", "Kalvudrin");
    if (!p) return ".";
    std::string dir = StripSeparator(p);
    SDL_free(p);
    return dir;
}

const std::string& Get() {
    if (Dir().empty()) Set(PlatformDefault());
    return Dir();
}

void Set(const std::string& dir) {
    Dir() = StripSeparator(dir.empty() ? "." : dir);
    std::error_code ec;
    std::filesystem::create_directories(Dir(), ec);
    if (ec) log::Warn("cannot create the data directory " + Dir() + ": " + ec.message());
    Preferences::Current().Open(Dir());
}

}  // namespace kal::DataDir
