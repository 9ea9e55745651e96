// The persistent service "Database": owns the one shared save record and its file "Dados.qz".
//
// Created by the boot sequence. The first instance loads the file once per run (or writes the
// default state on first use, or migrates another version, keeping money and owned vehicles);
// a second instance removes its own scene object and leaves the record alone.
//
// Callers that want a save find the object "Database" and call Save() on its component:
//     if (auto* go = GameObject::Find("Database")) go->GetComponent<Database>()->Save();
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/save/Data.h"

namespace kal {

class Database : public Component {
    KAL_COMPONENT(Database)
public:
    static constexpr int kVersion = 58;
    static const char* const kDefaultJson;  // the default state

    int version = kVersion;
    std::string path;        // data directory + "/Dados.qz"
    std::string defaltData;  // the default state as JSON text

    static bool firstLoad;  // the record has been loaded in this run
    static Data data;       // the shared record

    void Awake() override;

    // Writes the whole record to `path`, replacing the file atomically. False (and logged) if the
    // file could not be written; the previous file is then kept intact and the next save tries
    // again with the whole record.
    bool Save();
    // Reads the file, or creates and writes the default state when there is none. A file that
    // exists but cannot be read is moved aside to "Dados.qz.unreadable-<date-time>" and the game
    // starts from the default state.
    void Load();
    // Deletes the file, clears the preferences store and makes the default state current.
    void Default();

    // The default state built from a JSON text (version set to kVersion).
    static Data DefaultState(const std::string& json);

    // Saving in this run of the program (reset when the record first loads). Failing while the
    // file is behind the record: the last save failed, or the data directory could not be
    // written when the game started and no save has worked since. The on-screen notice follows
    // it; a headless run whose saves failed exits with an error.
    static bool SaveFailing() { return health.failing; }
    static int FailedSaves() { return health.failedSaves; }
    static const std::string& SaveProblem() { return health.problem; }

    static void Describe(TypeBuilder<Database>& t);

private:
    struct SaveHealth {
        bool failing = false;
        int failedSaves = 0;
        std::string problem;
    };
    static SaveHealth health;

    void SaveMessage();  // "Save" by name
    void CheckDataDirectory();
    bool KeepUnreadable(const std::string& reason);
};

// Registers the save-data components (Database).
void RegisterSaveDataComponents();

}  // namespace kal
