/*
 * Keeps one static record in step with one file. The first Awake sets the path and the default
 * text, probes the directory and loads; Load leaves a usable record whether the file is missing,
 * unreadable, of another version or current. Each save writes the whole record, and its outcome
 * goes into the static health state.
 */
#include "game/save/Database.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Preferences.h"
#include "game/save/SaveFile.h"

namespace kal {

// Fields left out here come out zero, false or empty; the version is one of them, and DefaultState
// sets it.
const char* const Database::kDefaultJson =
    R"({"money":0,"taxes":0.9,"userMotorbikes":[],"stockMotorbikes":[{"name":"MT1","model":0,"price":1000},)"
    R"({"name":"MT2","model":1,"price":2000},{"name":"MT3","model":2,"price":3000},)"
    R"({"name":"BCM1","model":3,"price":500},{"name":"CR1","model":4,"price":5000},)"
    R"({"name":"CR2","model":5,"price":7000},{"name":"CR3","model":6,"price":10000}]})";

bool Database::firstLoad = false;
Data Database::data;
Database::SaveHealth Database::health;

void Database::Describe(TypeBuilder<Database>& t) {
    t.Field("version", &Database::version)
        .Field("path", &Database::path)
        .Field("defaltData", &Database::defaltData)
        .Method("Save", &Database::SaveMessage)
        .Method("Load", &Database::Load)
        .Method("Default", &Database::Default);
}

void Database::Awake() {
    if (World::Current()->FindObjectsOfType<Database>().size() > 1) Destroy(gameObject);
    DontDestroyOnLoad(gameObject);
    version = kVersion;
    path = DataDir::Get() + "/Dados.qz";
    defaltData = kDefaultJson;
    // The flag is static, so a later instance skips the load and cannot replace progress in memory
    // with an older state from the file. The path and default text must be set by now, as the
    // check and Load use them.
    if (!firstLoad) {
        health = {};
        CheckDataDirectory();
        Load();
        firstLoad = true;
    }
}

Data Database::DefaultState(const std::string& json) {
    Data d = SaveFile::FromJson(json);
    d.version = kVersion;
    return d;
}

void Database::CheckDataDirectory() {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::string reason;
    if (FileIo::CanWriteIn(dir, reason)) return;
    health.failing = true;
    health.problem = "the data directory " + dir + " cannot be written (" + reason + ")";
    log::Error(health.problem + ": progress cannot be saved");
}

bool Database::Save() {
    const std::vector<uint8_t> bytes = SaveFile::Write(data);
    std::string error;
    if (!FileIo::WriteAtomically(path, bytes, error)) {
        health.failing = true;
        ++health.failedSaves;
        health.problem = error;
        log::Error("the game could not be saved: " + error);
        return false;
    }
    if (health.failing) log::Info("the game was saved again");
    // A success clears only the flag; the count and the last problem text stay.
    health.failing = false;
    return true;
}

// Drops the result so that saving can be bound as a message; a failure still shows in the health
// state.
void Database::SaveMessage() { Save(); }

void Database::Load() {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Default();
        Save();
        return;
    }
    // Read into a local first, so a file that fails halfway leaves the current record untouched.
    Data stored;
    std::string error;
    try {
        auto bytes = FileIo::ReadAll(path, error);
        if (!bytes) throw std::runtime_error(error);
        stored = SaveFile::Read(*bytes);
    } catch (const std::exception& e) {
        // Moving the file aside has to come first: Default deletes whatever is at `path`, which
        // would lose the unreadable original.
        if (KeepUnreadable(e.what())) {
            Default();
            Save();
        } else {
            data = DefaultState(defaltData);  // the file stays where it is, untouched
        }
        return;
    }
    if (stored.version == kVersion) {
        data = std::move(stored);
        return;
    }
    // Any other version, older or newer, lands here. A version 57 file with money 300 and two
    // vehicles becomes a version 58 record with that money and those vehicles, while stock, taxes,
    // accepted terms and learnt hints go back to the defaults.
    Data migrated = DefaultState(defaltData);
    migrated.money = stored.money;
    migrated.userMotorbikes = std::move(stored.userMotorbikes);
    data = std::move(migrated);
    Save();
}

bool Database::KeepUnreadable(const std::string& reason) {
    const LocalTime t = Clock::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string aside = path + ".unreadable-" + stamp;
    std::error_code ec;
    // The stamp is exact only to the second; a name already taken gets -2, then -3, so an earlier
    // copy is not overwritten.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        log::Error("the save file " + path + " cannot be read (" + reason + ") nor moved aside (" + ec.message() +
                   "); the game starts afresh without saving over it");
        return false;
    }
    log::Error("the save file " + path + " cannot be read (" + reason + "); it was kept as " + aside +
               " and the game starts afresh");
    return true;
}

// Writes no file: Load saves right after calling it, and any other caller must do the same for the
// defaults to reach the disk.
void Database::Default() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    Preferences::Current().DeleteAll();
    data = DefaultState(defaltData);
}

void RegisterSaveDataComponents() { RegisterComponent<Database>(); }

}  // namespace kal
