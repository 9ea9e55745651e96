/*
 * Brings the platform services up in dependency order: the data directory is set first because the
 * default settings path is built from it, and the clock is started last, once the settings have
 * loaded.
 */
#include "engine/platform/Platform.h"

#include <filesystem>

#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"

namespace kal {

bool StartPlatform(const PlatformOptions& options, std::string& error) {
    LocalTime start;
    if (!options.now.empty() && !Clock::Parse(options.now, start, error)) {
        error = "--now: " + error;
        return false;
    }
    DataDir::Set(options.dataDir.empty() ? DataDir::PlatformDefault() : options.dataDir);
    const std::string file = options.settingsFile.empty() ? DataDir::Get() + "/Settings.json" : options.settingsFile;
    std::error_code ec;
    Settings settings;
    // A file named in the options skips the existence test, so a failed load is reported; a
    // missing default file just leaves the default settings.
    if ((!options.settingsFile.empty() || std::filesystem::exists(file, ec)) && !LoadSettings(file, settings, error))
        return false;
    Settings::Current() = settings;
    if (settings.catalogueUrl.rfind("file://", 0) == 0) WebClient::Current().AllowFileUrl(settings.catalogueUrl);
    if (!options.now.empty()) Clock::StartAt(start);
    return true;
}

}  // namespace kal
