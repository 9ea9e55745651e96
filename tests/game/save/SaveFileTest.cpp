// The save record's file format, checked against files written by the .NET runtime's own binary
// formatter (tests/engine/platform/data/nrbf, made by tools/nrbf-fixtures), and its JSON mapping.
#include "game/save/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/JsonMapper.h"
#include "game/save/Database.h"
#include "game/world/OutdoorDatabase.h"

using namespace kal;

namespace {

// Checks the save record and the picture catalogue in both directions: bytes to record, record to
// bytes, and JSON text to record. Fixture files supply the expected bytes, so reader and writer
// are held to an outside reference and not only to each other. Input that does not fit must end in
// nrbf::Error for binary data and JsonMapError for text. The fixture path is relative, so the
// tests have to run from the directory that contains "tests".
const std::filesystem::path kFixtures = "tests/engine/platform/data/nrbf";

// A missing file is recorded as a failure but does not stop the test: the caller then gets an
// empty vector, so a reader error may follow the real cause in the log.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Vectors compare in order, so both the values and the sequence must match the default text.
// Entries 0 and 4, MT1 and CR1, are also the owned vehicles expected from the version 57 fixture.
const std::vector<MotorbikeData> kStock = {{"MT1", 0, 1000}, {"MT2", 1, 2000}, {"MT3", 2, 3000}, {"BCM1", 3, 500},
                                           {"CR1", 4, 5000}, {"CR2", 5, 7000}, {"CR3", 6, 10000}};

// Starts from the default state and moves many fields off their defaults, so that a field lost or
// swapped in a round trip shows up as a difference. It includes negative and fractional counts and
// a list of 40 strings, "Kind0" to "Kind39".
Data FullRecord() {
    Data d = Database::DefaultState(Database::kDefaultJson);
    d.setup = true;
    d.money = 123456;
    d.userMotorbikes = kStock;
    d.lastUsedMotorbike = "CR3";
    d.showButton1Count = -1;
    d.showButton2Count = 0.125f;
    d.showButton2 = true;
    d.showButton8Count = 0.75f;
    for (int i = 0; i < 40; ++i) d.showButton8List.push_back("Kind" + std::to_string(i));
    d.showButton9Count = 1;
    d.touchJoystickCount = -1;
    d.count = 4;
    d.lastAdsTime = "2026:12:23:5:6:7";
    d.block = "1:1:1:0:0:0";
    d.doorButton = d.wellcomePanel = d.button1Info = d.button8Info = true;
    return d;
}

}  // namespace

TEST(SaveFile, DefaultStateMatchesTheDefaultText) {
    const Data d = Database::DefaultState(Database::kDefaultJson);
    EXPECT_EQ(d.version, 58);
    EXPECT_EQ(d.money, 0);
    EXPECT_FLOAT_EQ(d.taxes, 0.9f);
    EXPECT_TRUE(d.userMotorbikes.empty());
    EXPECT_EQ(d.stockMotorbikes, kStock);
    Data rest = d;  // everything the text does not name stays zero, false or empty
    // With the values the text does set put back to zero, the rest must equal an empty record. A
    // further field given a value in the default text therefore fails here until it is added to
    // this line.
    rest.version = 0, rest.taxes = 0, rest.stockMotorbikes.clear();
    EXPECT_EQ(rest, Data{});
}

// Comparing bytes is stricter than a round trip, which would still pass if reader and writer
// changed in the same way.
TEST(SaveFile, WritesWhatTheRuntimeWritesForTheDefaultState) {
    // The runtime's file of the default state, byte for byte (same ids, records and layout).
    EXPECT_EQ(SaveFile::Write(Database::DefaultState(Database::kDefaultJson)), Fixture("default-v58.qz"));
}

TEST(SaveFile, ReadsFilesTheRuntimeWrote) {
    const Data old = SaveFile::Read(Fixture("migrate-v57.qz"));
    EXPECT_EQ(old.version, 57);
    EXPECT_TRUE(old.setup);
    EXPECT_EQ(old.money, 1234);
    // The owned vehicles are the stock records themselves there: shared objects joined by id.
    EXPECT_EQ(old.userMotorbikes, (std::vector<MotorbikeData>{kStock[0], kStock[4]}));
    EXPECT_EQ(old.stockMotorbikes, kStock);
    EXPECT_EQ(old.showButton8List, (std::vector<std::string>{"Tv", "Door"}));
    EXPECT_EQ(old.lastUsedMotorbike, "CR1");

    const Data played = SaveFile::Read(Fixture("played-v58.qz"));
    EXPECT_EQ(played.money, 98765);
    ASSERT_EQ(played.userMotorbikes.size(), 3u);
    // The name has 4 characters but takes 6 bytes in UTF-8, so a reader that mixed up the two
    // lengths would fail here.
    EXPECT_EQ(played.userMotorbikes[2], (MotorbikeData{"Ação", 9, 1}));
    // Null has no counterpart of its own in Data: a null list and a null string both read as
    // empty.
    EXPECT_TRUE(played.showButton8List.empty());  // stored as null
    EXPECT_EQ(played.block, "");                  // stored as null
    EXPECT_EQ(played.lastAdsTime, "2026:12:23:4:5:6");
    EXPECT_FLOAT_EQ(played.showButton2Count, 0.25f);
    EXPECT_FLOAT_EQ(played.touchJoystickCount, -1);
    EXPECT_EQ(played.count, 3);
    EXPECT_TRUE(played.button9Info);
    EXPECT_FALSE(played.button2Info);
}

TEST(SaveFile, RoundTripsAFullRecord) {
    // Records are compared here, not bytes, because a null read from the played file is already an
    // empty value by the time it is written again.
    for (const Data& d : {Data{}, Database::DefaultState(Database::kDefaultJson), FullRecord(),
                          SaveFile::Read(Fixture("played-v58.qz"))})
        EXPECT_EQ(SaveFile::Read(SaveFile::Write(d)), d);
}

TEST(SaveFile, RefusesOtherGraphs) {
    // The catalogue file is a valid stream of another class.
    EXPECT_THROW(SaveFile::Read(Fixture("OutdoorDatabase")), nrbf::Error);
    // The refusal is checked in both directions, since each reader must look at the class in the
    // stream and not just at whether the stream is well formed.
    EXPECT_THROW(OutdoorDatabase::Read(Fixture("default-v58.qz")), nrbf::Error);
}

TEST(SaveFile, JsonMapperSetsNamedFieldsOnly) {
    // The unknown key holds a nested object, so the mapper has to skip a whole value and still
    // pick up the keys after it. Fields not named keep their zero or empty value, as version does
    // below.
    const Data d = SaveFile::FromJson(R"({"money":7,"unknown":{"x":1},"showButton8List":["Tv"],"setup":true})");
    EXPECT_EQ(d.money, 7);
    EXPECT_TRUE(d.setup);
    EXPECT_EQ(d.showButton8List, std::vector<std::string>{"Tv"});
    EXPECT_EQ(d.version, 0);
    EXPECT_TRUE(d.stockMotorbikes.empty());
    // Covers a wrong top-level type, wrong value types, wrong list elements and cut-off text. The
    // large numbers differ: 1e39 fits a double but not a float, whose limit is about 3.4e38, while
    // 1e999 is too large even for a double.
    for (const char* bad : {"[1]", "{\"money\":\"7\"}", "{\"money\":1e40}", "{\"taxes\":true}", "{\"taxes\":1e39}",
                            "{\"taxes\":1e999}", "{\"userMotorbikes\":[1]}", "{\"showButton8List\":[1]}", "{"})
        EXPECT_THROW(SaveFile::FromJson(bad), JsonMapError) << bad;
}

// Among the bad texts at the end, the raw string keeps its backslash, so the parser sees \xff, an
// escape JSON does not have, and not a 0xFF byte. The 100000 open brackets would exhaust the stack
// of a parser that recursed without a depth limit.
TEST(OutdoorDatabase, ReadsTheRuntimesFileAndRoundTrips) {
    const OutdoorDatabase db = OutdoorDatabase::Read(Fixture("OutdoorDatabase"));
    EXPECT_EQ(db.images, (std::vector<std::string>{"https://pictures.example/a.png", "https://pictures.example/b.jpg",
                                                   "https://pictures.example/c.png"}));
    EXPECT_EQ(OutdoorDatabase::Write(db), Fixture("OutdoorDatabase"));
    for (const OutdoorDatabase& d : {OutdoorDatabase{}, OutdoorDatabase{{"a", "b", "c", "d", "e"}}})
        EXPECT_EQ(OutdoorDatabase::Read(OutdoorDatabase::Write(d)), d);
    EXPECT_EQ(OutdoorDatabase::FromJson(R"({"images":["x/1.png"],"extra":2})").images,
              std::vector<std::string>{"x/1.png"});
    // Whatever the server sends, the reader throws its own error and nothing else.
    for (const std::string& bad : {std::string(R"({"images":"x"})"), std::string(R"({"images":["a", 1e999]})"),
                                   std::string(R"({"images":["\xff"]})"), R"({"images":)" + std::string(100000, '[')})
        EXPECT_THROW(OutdoorDatabase::FromJson(bad), JsonMapError) << bad.substr(0, 40);
}

// Every file of the seed corpus is read without a crash: either a record or an nrbf::Error.
TEST(SaveFile, SeedCorpusNeverCrashesTheReader) {
    size_t files = 0;
    for (const auto& dir :
         {kFixtures, std::filesystem::path("fuzz/corpus/save_file"), std::filesystem::path("fuzz/corpus/catalogue")}) {
        // A directory that does not exist is skipped, so the test can run without the fuzz
        // corpora.
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // Only nrbf::Error is caught, so any other exception escapes and fails the test. Each
            // file goes through both readers, whichever class it holds.
            try {
                SaveFile::Read(bytes);
            } catch (const nrbf::Error&) {
            }
            try {
                OutdoorDatabase::Read(bytes);
            } catch (const nrbf::Error&) {
            }
            ++files;
        }
    }
    // Keeps the test from passing without reading anything, as it would if run from the wrong
    // directory. The fixtures named in the tests above already make four.
    EXPECT_GE(files, 4u);
}
