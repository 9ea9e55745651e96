// The command line: every value is read strictly, and a bad one is a usage error.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kal;

namespace {

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
    // The program name goes in before any pointer is taken, because inserting moves the strings.
    // `args` is a copy, so the parser gets writable text that lives until it returns.
    args.insert(args.begin(), "kalvudrin");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

}  // namespace

TEST(Options, NumbersAndTimesAreReadStrictly) {
    std::string error;
    auto o = Parse({"--frames", "120", "--now", "2026-12-24 21:00:00", "--headless"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->frames, 120);
    EXPECT_EQ(o->now, "2026-12-24 21:00:00");
    EXPECT_FALSE(o->fixedStep);
    EXPECT_TRUE(Parse({"--fixed-step"}, error)->fixedStep);
    // The largest signed 64-bit value is still accepted; the longer number in the refused list is
    // past it.
    EXPECT_EQ(Parse({"--frames", "9223372036854775807"}, error)->frames, 9223372036854775807);
    const std::vector<std::string> refused[] = {
        {"--frames", "99999999999999999999"},  // would saturate to the largest value
        {"--frames", " 5"},
        {"--frames", "+5"},
        {"--frames", "-1"},
        {"--frames", "5 "},
        {"--frames", "0x10"},
        {"--frames", ""},
        {"--frames"},
        {"--now", " 202-12-24 21:00:00"},  // would read the year 202
        {"--now", "2026-12-24 21:00"},
        {"--now", "2026-02-30 10:00:00"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.back());
        // Emptied so that the message of an earlier case cannot satisfy the check below, which
        // wants the name of the refused flag in the error.
        error.clear();
        EXPECT_FALSE(Parse(args, error));
        EXPECT_NE(error.find(args.front()), std::string::npos) << error;
    }
}
