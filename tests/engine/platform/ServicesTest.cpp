// Clock, random numbers, the browser rule, the settings file and the preferences store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/Browser.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "support/Harness.h"

using namespace kal;

// Thirteen of the refused strings differ from the accepted form in one respect: no 29 February in
// 2023, no month 13, no hour 24, nothing missing or trailing, no other field order. The year
// counts from 1, so 0000 is out as well.
TEST(Clock, ParsesAndRefusesDateTimes) {
    LocalTime t;
    std::string error;
    ASSERT_TRUE(Clock::Parse("2024-02-29 23:59:58", t, error)) << error;
    EXPECT_EQ(t, (LocalTime{2024, 2, 29, 23, 59, 58}));
    // Several entries have the full nineteen characters but put a space, tab or sign where a digit
    // or separator belongs. Number readers such as strtol skip leading spaces and accept signs, so
    // a parser built on them has to check each position itself.
    for (const char* bad :
         {"2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-01-01 24:00:00", "2024-01-01", "2024-01-01 10:00:00x",
          "16/11/2024 10:00:00", "", " 202-12-24 21:00:00", "+026-12-24 21:00:00", "2026-+1-24 21:00:00",
          "2026-12-24\t21:00:00", "2026-12-24 21: 0:00", "2026-12-24 -1:00:00", "0000-12-24 21:00:00"})
        EXPECT_FALSE(Clock::Parse(bad, t, error)) << bad;
}

TEST(Clock, SecondsArithmeticCrossesMonthsAndYears) {
    const LocalTime eve{2026, 12, 31, 23, 59, 59};
    // One second carries through all six fields, from the last second of December to the first of
    // January.
    EXPECT_EQ(Clock::FromSeconds(Clock::ToSeconds(eve) + 1), (LocalTime{2027, 1, 1, 0, 0, 0}));
    const LocalTime leap{2024, 2, 28, 12, 0, 0};
    // 86400 is one day. 2024 is a leap year, so the day after 28 February is the 29th and not 1
    // March.
    EXPECT_EQ(Clock::FromSeconds(Clock::ToSeconds(leap) + 86400), (LocalTime{2024, 2, 29, 12, 0, 0}));
    // The count starts at midnight on 1 January of year 1, which fixes the zero point that
    // ToSeconds and FromSeconds share.
    EXPECT_EQ(Clock::FromSeconds(0), (LocalTime{1, 1, 1, 0, 0, 0}));
}

TEST(Clock, StartAtRunsOnFromTheGivenTime) {
    const LocalTime start{2025, 11, 16, 8, 30, 0};
    Clock::StartAt(start);
    // A date in 2025 is about 64 thousand million seconds after year 1, too large for 32 bits, so
    // the difference is kept in a long long.
    const long long elapsed = Clock::ToSeconds(Clock::Now()) - Clock::ToSeconds(start);
    EXPECT_GE(elapsed, 0);
    // The clock keeps running after StartAt, so equality would depend on timing. Five seconds
    // leaves room for a slow machine.
    EXPECT_LE(elapsed, 5);
    Clock::SetSource([] { return LocalTime{2000, 1, 2, 3, 4, 5}; });
    EXPECT_EQ(Clock::Now(), (LocalTime{2000, 1, 2, 3, 4, 5}));
    // The source belongs to the whole process, so it is cleared here to keep the fixed time out of
    // later tests.
    Clock::SetSource(nullptr);
}

TEST(Random, RangesStayInsideTheirBounds) {
    // A fixed seed makes the 2000 draws the same on each run, so a failure can be repeated.
    Random::Seed(7);
    for (int i = 0; i < 2000; ++i) {
        // The integer form excludes its upper bound and the float form below may return it, hence
        // EXPECT_LT here and EXPECT_LE there.
        const int n = Random::Range(0, 10);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 10);
        const float f = Random::Range(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
    }
    // An empty range is a valid request and gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An injected source just below 1 still gives a value inside the range.
    Random::SetSource([] { return 0.9999999999; });
    // 0.9999999999 times 10 is 9.999999999, which must be cut down to 9 and not rounded up to 10.
    EXPECT_EQ(Random::Range(0, 10), 9);
    // The same source value becomes exactly 1 when rounded to a float, which is why the upper
    // bound is allowed here.
    EXPECT_LE(Random::Range(0.0f, 1.0f), 1.0f);
    Random::SetSource([] { return 0.0; });
    EXPECT_EQ(Random::Range(3, 8), 3);
    Random::SetSource(nullptr);
}

TEST(Browser, OpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    // The opener holds a reference to the local vector, so it must be taken out again before the
    // test returns. It also keeps a real browser from being started.
    Browser::SetOpener([&opened](const std::string& u) { opened.push_back(u); });
    for (const char* ok : {"https://www.instagram.com/x", "HTTP://example.org/a?b=c", "https://a.b:8080",
                           "https://user@a.b/x", "http://[::1]:80/x"})
        EXPECT_TRUE(Browser::OpenUrl(ok)) << ok;
    // The refusals cover other schemes, a missing host in several disguises (only a path, query,
    // fragment, user part or port), blanks and control characters, and ports that are empty or not
    // numeric.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https:///x", "mailto:a@b",
                            "https://a.b/x y", "https://a.b/\n", "xdg-open https://a", "", "https://#", "https://?q",
                            "https://@/x", "https://:443/x", "https://a.b:x/", "http://[]/x", "https://a.b:/x"})
        EXPECT_FALSE(Browser::OpenUrl(bad)) << bad;
    Browser::SetOpener(nullptr);
    // Five addresses were accepted above, so a count of five also shows that no refused address
    // reached the opener.
    EXPECT_EQ(opened.size(), 5u);
}

TEST(Browser, OpensOneExistingFileByItsOwnFileAddress) {
    kal::test::TempDir dir;
    // The name holds a space and a percent sign because both have to be escaped in an address: the
    // space becomes %20 and the percent sign %25.
    const std::string picture = dir.Str() + "/Moto 1%.png";
    // The temporary stream is destroyed at the end of this statement, so the file is closed and on
    // disk before OpenFile looks for it.
    std::ofstream(picture) << "png";
    std::vector<std::string> opened;
    Browser::SetOpener([&opened](const std::string& u) { opened.push_back(u); });
    EXPECT_TRUE(Browser::OpenFile(picture));
    EXPECT_FALSE(Browser::OpenFile(dir.Str() + "/missing.png")) << "no such file";
    EXPECT_FALSE(Browser::OpenFile(dir.Str())) << "a folder is not a picture";
    EXPECT_FALSE(Browser::OpenUrl(Browser::FileAddress(picture))) << "file addresses stay closed to OpenUrl";
    Browser::SetOpener(nullptr);
    // This is an assertion that stops the test, because the lines below read opened[0].
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Browser::FileAddress(dir.Str() + "/Moto 1%.png"));
    // rfind with position 0 can only match at the very start, so it works as a starts-with test.
    EXPECT_EQ(opened[0].rfind("file:///", 0), 0u);
    EXPECT_NE(opened[0].find("/Moto%201%25.png"), std::string::npos) << opened[0];
}

TEST(Settings, ReadsAFileOverTheDefaults) {
    Settings s;
    std::string error;
    ASSERT_TRUE(ParseSettings(R"({"adsGameId":"1234567","adsTestMode":false,
        "catalogueUrl":"file:///data/OutdoorDatabase",
        "socialUrls":{"tiktok":"https://www.tiktok.com/@k"}})",
                              "s.json", s, error))
        << error;
    EXPECT_EQ(s.adsGameId, "1234567");
    EXPECT_FALSE(s.adsTestMode);
    EXPECT_EQ(s.catalogueUrl, "file:///data/OutdoorDatabase");
    EXPECT_EQ(s.tiktokUrl, "https://www.tiktok.com/@k");
    // The file names only one social address. The others must keep their defaults, which are read
    // from a fresh Settings and not repeated here.
    EXPECT_EQ(s.instagramUrl, Settings{}.instagramUrl);
    for (const std::string& url : Settings{}.vehiclePictureUrls) EXPECT_EQ(url, "") << "no picture address by default";
    // The list has six places matched by position, so empty strings hold the places of pictures
    // that have no address.
    ASSERT_TRUE(ParseSettings(R"({"vehiclePictureUrls":["https://a/MT0001.jpg","","","https://a/BCM1.jpg","",""]})",
                              "s.json", s, error))
        << error;
    EXPECT_EQ(s.vehiclePictureUrls[0], "https://a/MT0001.jpg");
    EXPECT_EQ(s.vehiclePictureUrls[1], "") << "an empty address leaves that picture unconfigured";
    EXPECT_EQ(s.vehiclePictureUrls[3], "https://a/BCM1.jpg");
}

// Offline on a fresh machine the billboards still have a catalogue: the one in the asset
// directory, named by a file address that the settings' own check accepts and the platform lets
// the web client read.
TEST(Settings, TheDefaultCatalogueIsTheOneShippedWithTheGame) {
    const std::string url = Settings{}.catalogueUrl;
    // Checked with an assertion first, since the substr calls below rely on the address being long
    // enough.
    ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
    // 27 is the length of the expected ending, so exactly the tail of the address is compared.
    EXPECT_EQ(url.substr(url.size() - 27), "/billboards/OutdoorDatabase");
    EXPECT_TRUE(std::filesystem::exists(url.substr(7))) << url;
    Settings reread;
    std::string error;
    EXPECT_TRUE(ParseSettings("{\"catalogueUrl\": \"" + url + "\"}", "s.json", reread, error)) << error;

    const char* old = std::getenv("KAL_ASSET_DIR");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string keep = old ? old : "";
    setenv("KAL_ASSET_DIR", "/opt/Jogos Kalvudrin/ação", 1);
    // Escaping works on UTF-8 bytes: ç is the two bytes C3 A7 and ã is C3 A3, so each letter gives
    // two escapes. The slashes between folders stay as they are.
    EXPECT_EQ(Settings::ShippedCatalogueUrl(),
              "file:///opt/Jogos%20Kalvudrin/a%C3%A7%C3%A3o/billboards/OutdoorDatabase");
    // A variable that was not set before is removed, not set to an empty string, because the two
    // states can be told apart.
    if (old) setenv("KAL_ASSET_DIR", keep.c_str(), 1);
    else unsetenv("KAL_ASSET_DIR");
}

TEST(Settings, MalformedFileNamesFileAndKey) {
    // A file text with one fault, and the key that the error must quote for it.
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {R"({"adsGameId":123})", "adsGameId"},
        {R"({"adsGameId":"12ab567"})", "adsGameId"},
        {R"({"adsTestMode":"yes"})", "adsTestMode"},
        {R"({"catalogueUrl":"https://x.org/Other"})", "catalogueUrl"},
        {R"({"catalogueUrl":"ftp://x.org/OutdoorDatabase"})", "catalogueUrl"},
        {R"({"vehiclePictureUrls":["https://a/1.jpg"]})", "vehiclePictureUrls"},
        {R"({"vehiclePictureUrls":["https://a/1","https://a/2","https://a/3","https://a/4","https://a/5","file:///x"]})",
         "vehiclePictureUrls[5]"},
        {R"({"socialUrls":{"myspace":"https://m"}})", "socialUrls.myspace"},
        {R"({"socialUrls":{"facebook":"javascript:x"}})", "socialUrls.facebook"},
        {R"({"catalogUrl":"https://x/OutdoorDatabase"})", "catalogUrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Settings s;
        std::string error;
        EXPECT_FALSE(ParseSettings(c.text, "/etc/k.json", s, error));
        EXPECT_NE(error.find("/etc/k.json"), std::string::npos) << error;
        // The quotes are part of the search, so an error that says only vehiclePictureUrls does
        // not pass for the case that expects vehiclePictureUrls[5].
        EXPECT_NE(error.find(std::string("\"") + c.key + "\""), std::string::npos) << error;
        EXPECT_EQ(s.adsGameId, Settings{}.adsGameId);  // unchanged on error
    }
    Settings s;
    std::string error;
    // Faults of the text itself, a number beyond any double among them, name the file too.
    for (const std::string& text : {std::string("{nope"), std::string(R"({"adsTestMode": 1e999})"),
                                    std::string(R"({"socialUrls": )") + std::string(50000, '[')}) {
        EXPECT_FALSE(ParseSettings(text, "k.json", s, error)) << text.substr(0, 30);
        EXPECT_EQ(error.rfind("k.json: not valid JSON", 0), 0u) << error;
    }
    // The error is still the one from the last text in the loop, with its 50000 open brackets, so
    // that text has to stay last in the list.
    EXPECT_NE(error.find("nest deeper than 256"), std::string::npos) << error;
    EXPECT_FALSE(LoadSettings("/nonexistent/k.json", s, error));
    EXPECT_NE(error.find("/nonexistent/k.json"), std::string::npos);
}

TEST(Preferences, PersistsAndClears) {
    test::TempDir dir;
    Preferences p;
    p.Open(dir.Str());
    p.SetString("name", "Zé");
    p.SetInt("n", -3);
    p.SetFloat("f", 0.25f);
    Preferences again;
    // The first store is still alive here, so its values must have reached the disk as they were
    // set and not when it closes.
    again.Open(dir.Str());
    EXPECT_EQ(again.GetString("name"), "Zé");
    EXPECT_EQ(again.GetInt("n"), -3);
    EXPECT_FLOAT_EQ(again.GetFloat("f"), 0.25f);
    EXPECT_EQ(again.GetInt("name", 9), 9);  // not a number
    again.DeleteAll();
    EXPECT_EQ(again.Count(), 0u);
    Preferences third;
    // A third store reads the folder afresh, which shows that DeleteAll emptied the file and not
    // just the memory of one store.
    third.Open(dir.Str());
    EXPECT_FALSE(third.HasKey("name"));
    // An unreadable file is kept aside and the store starts empty.
    std::ofstream(dir.Path() / "Preferences.json") << "{broken";
    Preferences fourth;
    fourth.Open(dir.Str());
    EXPECT_EQ(fourth.Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Preferences.json.unreadable"));
}

TEST(Platform, StartsFromTheCommandLine) {
    test::TempDir dir;
    std::string error;
    // The three values are the data directory, the settings file and the start time. The directory
    // is still empty, so a missing default settings file does not stop the start.
    ASSERT_TRUE(StartPlatform({dir.Str(), "", "2025-11-16 07:00:00"}, error)) << error;
    EXPECT_EQ(DataDir::Get(), dir.Str());
    // Only the month and day are compared, since the clock runs on from seven o'clock.
    EXPECT_EQ(Clock::Now().month, 11);
    EXPECT_EQ(Clock::Now().day, 16);
    Clock::SetSource(nullptr);
    // A settings file in the data directory is read; a bad one stops the start with its name.
    std::ofstream(dir.Path() / "Settings.json") << R"({"adsTestMode": "no"})";
    EXPECT_FALSE(StartPlatform({dir.Str(), "", ""}, error));
    EXPECT_NE(error.find("Settings.json"), std::string::npos) << error;
    EXPECT_NE(error.find("adsTestMode"), std::string::npos) << error;
    // A settings file that is named outright must exist, unlike the default one in the data
    // directory.
    EXPECT_FALSE(StartPlatform({dir.Str(), dir.Str() + "/none.json", ""}, error));
    EXPECT_FALSE(StartPlatform({dir.Str(), "", "yesterday"}, error));
    // The bad Settings.json is still in the directory, yet the error has to speak of --now, so a
    // faulty settings file must not hide a faulty time.
    EXPECT_NE(error.find("--now"), std::string::npos);
}
