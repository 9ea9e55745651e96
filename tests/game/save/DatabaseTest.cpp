// The "Database" service: first start, later starts, migration, the second instance, saves.
#include "game/save/Database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Preferences.h"
#include "game/save/SaveFile.h"
#include "support/Harness.h"

using namespace kal;
namespace fs = std::filesystem;

namespace {

// A fresh run of the program: a new world, the record not yet loaded, the data directory `dir`.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSaveDataComponents();
        log::SetQuiet(true);
        DataDir::Set(dir.Str());
        Database::firstLoad = false;
        Database::data = Data{};
    }
    void TearDown() override {
        FileIo::SetWriteFault(-1);
        Clock::SetSource(nullptr);
        log::SetQuiet(false);
    }

    Database* Start(test::Harness& h) {
        GameObject* go = h.world.CreateObject("Database");
        return go->AddComponent<Database>();
    }
    // Simulates quitting and starting the program again.
    void Restart() {
        Database::firstLoad = false;
        Database::data = Data{};
    }
    fs::path SavePath() const { return dir.Path() / "Dados.qz"; }
    Data OnDisk() const {
        std::string error;
        auto bytes = FileIo::ReadAll(SavePath().string(), error);
        EXPECT_TRUE(bytes) << error;
        return bytes ? SaveFile::Read(*bytes) : Data{};
    }
    void WriteFile(const Data& d) const {
        const auto bytes = SaveFile::Write(d);
        std::ofstream(SavePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    test::TempDir dir;
};

}  // namespace

TEST_F(DatabaseTest, FirstStartWritesTheDefaultStateAndEmptiesPreferences) {
    Preferences::Current().SetString("leftover", "x");
    test::Harness h;
    Database* db = Start(h);
    EXPECT_EQ(db->version, 58);
    EXPECT_EQ(db->path, SavePath().string());
    EXPECT_TRUE(Database::firstLoad);
    const Data want = Database::DefaultState(Database::kDefaultJson);
    EXPECT_EQ(Database::data, want);
    EXPECT_EQ(OnDisk(), want);
    EXPECT_EQ(OnDisk().version, 58);
    EXPECT_EQ(OnDisk().stockMotorbikes.size(), 7u);
    EXPECT_EQ(Preferences::Current().Count(), 0u);
    EXPECT_FALSE(fs::exists(dir.Path() / "Preferences.json"));
}

TEST_F(DatabaseTest, SecondStartKeepsTheStoredRecord) {
    {
        test::Harness h;
        Start(h);
        Database::data.setup = true;
        Database::data.money = 55;
        ASSERT_TRUE(h.world.Find("Database")->GetComponent<Database>()->Save());
    }
    Restart();
    test::Harness h;
    Start(h);
    EXPECT_TRUE(Database::data.setup);
    EXPECT_EQ(Database::data.money, 55);
}

TEST_F(DatabaseTest, OtherVersionMigratesKeepingMoneyAndOwnedVehicles) {
    Data old = Database::DefaultState(Database::kDefaultJson);
    old.version = 57;
    old.money = 1234;
    old.setup = true;
    old.userMotorbikes = {{"MT1", 0, 1000}, {"CR1", 4, 5000}};
    old.stockMotorbikes = {{"MT1", 0, 1}};  // an old price list is replaced by the default stock
    old.showButton1Count = -1;
    WriteFile(old);
    test::Harness h;
    Start(h);
    Data want = Database::DefaultState(Database::kDefaultJson);
    want.money = 1234;
    want.userMotorbikes = old.userMotorbikes;
    EXPECT_EQ(Database::data, want);
    EXPECT_FALSE(Database::data.setup);
    EXPECT_EQ(OnDisk(), want);  // rewritten at once as version 58
}

TEST_F(DatabaseTest, RuntimeWrittenOlderFileMigrates) {
    fs::copy_file("tests/engine/platform/data/nrbf/migrate-v57.qz", SavePath());
    test::Harness h;
    Start(h);
    EXPECT_EQ(Database::data.money, 1234);
    EXPECT_EQ(Database::data.userMotorbikes.size(), 2u);
    EXPECT_FALSE(Database::data.setup);
    EXPECT_EQ(Database::data.stockMotorbikes, Database::DefaultState(Database::kDefaultJson).stockMotorbikes);
    EXPECT_EQ(OnDisk().version, 58);
}

TEST_F(DatabaseTest, SecondInstanceRemovesItselfAndLeavesTheRecord) {
    test::Harness h;
    Start(h);
    Database::data.money = 77;  // an unsaved change in memory
    WriteFile(Data{});          // whatever is on disk now must not be read again
    GameObject* second = h.world.CreateObject("Database");
    second->AddComponent<Database>();
    h.Step();
    EXPECT_EQ(Database::data.money, 77);
    EXPECT_EQ(h.world.FindObjectsOfType<Database>().size(), 1u);
}

TEST_F(DatabaseTest, UnsavedChangeIsNotOnDisk) {
    {
        test::Harness h;
        Start(h);
        Database::data.lastUsedMotorbike = "MT2";
        h.world.Find("Database")->GetComponent<Database>()->Save();
        Database::data.lastUsedMotorbike = "CR3";  // quit without a save
    }
    EXPECT_EQ(OnDisk().lastUsedMotorbike, "MT2");
    Restart();
    test::Harness h;
    Start(h);
    EXPECT_EQ(Database::data.lastUsedMotorbike, "MT2");
}

TEST_F(DatabaseTest, FailedSaveKeepsTheLastGoodFile) {
    test::Harness h;
    Database* db = Start(h);
    Database::data.money = 10;
    ASSERT_TRUE(db->Save());
    const auto good = fs::file_size(SavePath());
    for (int64_t cut : {int64_t{0}, int64_t{1}, int64_t{100}, static_cast<int64_t>(good) - 1}) {
        SCOPED_TRACE(cut);
        FileIo::SetWriteFault(cut);  // the write dies part-way, as in a crash or a full disk
        Database::data.money = 999;
        EXPECT_FALSE(db->Save());
        EXPECT_EQ(OnDisk().money, 10);
        EXPECT_FALSE(fs::exists(dir.Path() / "Dados.qz.tmp"));
    }
    FileIo::SetWriteFault(-1);
    // A temporary file left by a real crash is neither read nor in the way.
    std::ofstream(dir.Path() / "Dados.qz.tmp") << "half a save";
    EXPECT_TRUE(db->Save());
    EXPECT_EQ(OnDisk().money, 999);
}

TEST_F(DatabaseTest, UnreadableFileIsKeptAsideAndTheGameStartsAfresh) {
    Clock::SetSource([] { return LocalTime{2026, 12, 23, 4, 5, 6}; });
    const std::string junk[] = {"", "not a save", std::string("\0\1\0\0\0", 5)};
    for (const auto& bytes : junk) {
        SCOPED_TRACE(bytes.size());
        Restart();
        for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
        std::ofstream(SavePath(), std::ios::binary) << bytes;
        test::Harness h;
        Start(h);
        EXPECT_EQ(Database::data, Database::DefaultState(Database::kDefaultJson));
        EXPECT_EQ(OnDisk(), Database::data);
        const fs::path aside = dir.Path() / "Dados.qz.unreadable-20261223-040506";
        ASSERT_TRUE(fs::exists(aside));
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    }
}

TEST_F(DatabaseTest, ASaveFileThatIsNoFileIsKeptAsideAndStartDoesNotWait) {
    Clock::SetSource([] { return LocalTime{2026, 12, 23, 4, 5, 6}; });
    const fs::path aside = dir.Path() / "Dados.qz.unreadable-20261223-040506";
    for (const char* kind : {"pipe", "folder"}) {
        SCOPED_TRACE(kind);
        Restart();
        fs::remove_all(aside);
        fs::remove(SavePath());
        int pipeEnd = -1;
        if (std::string(kind) == "pipe") {
            ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0);
            // Held open both ways, so that a reader waiting for a writer cannot hang the test.
            pipeEnd = ::open(SavePath().c_str(), O_RDWR | O_NONBLOCK);
        } else {
            fs::create_directories(SavePath() / "inside");
        }
        test::Harness h;
        Start(h);
        if (pipeEnd >= 0) ::close(pipeEnd);
        EXPECT_EQ(Database::data, Database::DefaultState(Database::kDefaultJson));
        EXPECT_EQ(OnDisk(), Database::data);  // a fresh save in its place
        EXPECT_TRUE(std::string(kind) == "pipe" ? fs::is_fifo(aside) : fs::exists(aside / "inside"));
        EXPECT_FALSE(Database::SaveFailing());
    }
}

TEST_F(DatabaseTest, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
    test::Harness h;
    Database* db = Start(h);
    const fs::path victim = dir.Path() / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, dir.Path() / "Dados.qz.tmp");
    Database::data.money = 321;
    ASSERT_TRUE(db->Save());
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(OnDisk().money, 321);
}

TEST_F(DatabaseTest, AFailedSaveIsKnownUntilTheNextSaveWorks) {
    test::Harness h;
    Database* db = Start(h);
    EXPECT_FALSE(Database::SaveFailing());
    EXPECT_EQ(Database::FailedSaves(), 0);
    FileIo::SetWriteFault(10);  // the disk is full
    Database::data.money = 40;
    EXPECT_FALSE(db->Save());
    EXPECT_TRUE(Database::SaveFailing());
    EXPECT_NE(Database::SaveProblem().find("No space left on device"), std::string::npos) << Database::SaveProblem();
    h.Step(10);
    EXPECT_TRUE(Database::SaveFailing());  // it keeps saying so
    Database::data.money = 41;
    h.world.Find("Database")->SendMessage("Save");  // saves by name fail the same way
    EXPECT_EQ(Database::FailedSaves(), 2);
    FileIo::SetWriteFault(-1);  // space again: the next save writes everything
    ASSERT_TRUE(db->Save());
    EXPECT_FALSE(Database::SaveFailing());
    EXPECT_EQ(OnDisk().money, 41);
    EXPECT_EQ(Database::FailedSaves(), 2);  // the run remembers that saves failed
    Restart();
    test::Harness again;
    Start(again);
    EXPECT_EQ(Database::FailedSaves(), 0);  // a new run starts clean
}

TEST_F(DatabaseTest, ADataDirectoryThatCannotBeWrittenIsKnownFromTheStart) {
    // Below a file: the directory cannot even be made, so the first start's save fails.
    std::ofstream(dir.Path() / "file") << "x";
    DataDir::Set((dir.Path() / "file" / "data").string());
    {
        test::Harness h;
        Start(h);
        EXPECT_TRUE(Database::SaveFailing());
        EXPECT_EQ(Database::FailedSaves(), 1);
        EXPECT_EQ(Database::data, Database::DefaultState(Database::kDefaultJson));  // play goes on
    }
    // Read-only with a good save in it: the record loads, and saving is known to fail before any
    // save is tried. (As root, a thread whose file-system user is not root obeys permissions.)
    Restart();
    DataDir::Set(dir.Str());
    Data stored = Database::DefaultState(Database::kDefaultJson);
    stored.money = 900;
    WriteFile(stored);
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    bool failing = false;
    int money = 0, failed = -1;
    std::string problem;
    std::thread([&] {
        if (::geteuid() == 0) ::setfsuid(65534);
        test::Harness h;
        Start(h);
        failing = Database::SaveFailing(), money = Database::data.money, failed = Database::FailedSaves();
        problem = Database::SaveProblem();
    }).join();
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_TRUE(failing);
    EXPECT_EQ(money, 900);
    EXPECT_EQ(failed, 0);
    EXPECT_NE(problem.find("cannot be written (Permission denied)"), std::string::npos) << problem;
}
