// The program as a script or a player starts it: bad data is a readable error and exit code 1,
// never an abort; outputs that cannot be written and failed saves make a run fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/Harness.h"

namespace kal::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;  // the exit code; 128 + the signal when it was killed
    std::string errors;
};

// Runs the built program through the shell and collects its error output from a file in `temp`,
// which each run overwrites.
Outcome Program(const std::string& args, const TempDir& temp) {
    const fs::path err = temp.Path() / "stderr.txt";
    const std::string command = std::string(KAL_PROGRAM) + " --headless " + args + " 2> " + err.string();
    const int status = std::system(command.c_str());
    Outcome r;
    // A shell that survives its killed child exits normally with 128 plus the signal, so both
    // branches agree: an abort, signal 6, reads as 134 and cannot pass for exit code 1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

void Write(const fs::path& p, const std::string& text) {
    // An ofstream creates no directories. The temporary stream below closes at the end of its
    // statement, so the text is on disk before the program starts.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(Program, BadDataEndsTheStartWithAReadableErrorAndExitCode1) {
    TempDir temp;
    const fs::path data = temp.Path() / "data", assets = temp.Path() / "assets";
    // Well formed as JSON, but 1e999 is beyond the range of a double.
    Write(data / "Settings.json", R"({"adsTestMode": 1e999})");
    Outcome r = Program("--frames 5 --data-dir " + data.string(), temp);
    EXPECT_EQ(r.code, 1) << r.errors;
    EXPECT_NE(r.errors.find("Settings.json: not valid JSON (number overflow parsing '1e999')"), std::string::npos)
        << r.errors;
    // Each bad file is removed before the next case; otherwise its error would end the start
    // first.
    fs::remove(data / "Settings.json");

    std::string deep;
    // Every round opens an object and an array, 40000 levels in all, and none is closed. The
    // expected message is about the depth, so the parser has to give up on nesting before it
    // reaches the missing end.
    for (int i = 0; i < 20000; ++i) deep += R"({"name": "N", "children": [)";
    Write(assets / "templates" / "Deep.json", deep);
    const std::string withAssets = "--frames 5 --data-dir " + data.string() + " --assets " + assets.string();
    r = Program(withAssets, temp);
    EXPECT_EQ(r.code, 1) << r.errors;
    EXPECT_NE(r.errors.find("templates/Deep.json: not valid JSON: arrays and objects nest deeper than"),
              std::string::npos)
        << r.errors;
    fs::remove(assets / "templates" / "Deep.json");
    // Each template is valid alone; only following A to B and back to A shows the cycle, which
    // expanding them would never leave.
    Write(assets / "templates" / "A.json", R"({"children": [{"template": "B"}]})");
    Write(assets / "templates" / "B.json", R"({"children": [{"template": "A"}]})");
    r = Program(withAssets, temp);
    EXPECT_EQ(r.code, 1) << r.errors;
    EXPECT_NE(r.errors.find("templates/A.json: templates place copies of each other in a cycle: A -> B -> A"),
              std::string::npos)
        << r.errors;
}

TEST(Program, OutputsThatCannotBeWrittenAndFailedSavesFailTheRun) {
    TempDir temp;
    // A regular file used as a directory makes every path below it impossible to create, whatever
    // rights the user running the test has.
    Write(temp.Path() / "file", "x");
    const std::string data = " --data-dir " + (temp.Path() / "data").string();
    const std::string nowhere = (temp.Path() / "file" / "scene.json").string();
    Outcome r = Program("--frames 2 --dump-scene " + nowhere + data, temp);
    EXPECT_EQ(r.code, 1) << r.errors;
    EXPECT_NE(r.errors.find("scene.json"), std::string::npos) << r.errors;
    r = Program("--frames 2 --screenshot " + nowhere + data, temp);  // headless: nothing to shoot
    EXPECT_EQ(r.code, 1) << r.errors;
    // Below a file, the data directory cannot exist: the first start's save fails.
    r = Program("--frames 60 --data-dir " + (temp.Path() / "file" / "data").string(), temp);
    EXPECT_EQ(r.code, 1) << r.errors;
    EXPECT_NE(r.errors.find("saving failed in this run (1 failed save)"), std::string::npos) << r.errors;
    // The counterpart with a usable data directory: the same 60 frames end with code 0 and leave a
    // save file, so the failure above came from the directory.
    r = Program("--frames 60" + data, temp);
    EXPECT_EQ(r.code, 0) << r.errors;
    EXPECT_TRUE(fs::exists(temp.Path() / "data" / "Dados.qz"));
}

TEST(Program, BadFlagValuesAreUsageErrors) {
    TempDir temp;
    // The single quotes are for the shell, which strips them and passes the leading space on
    // inside one argument.
    for (const char* args :
         {"--frames 99999999999999999999", "--frames +5", "--frames ' 5'", "--now ' 202-12-24 21:00:00'"}) {
        SCOPED_TRACE(args);
        const Outcome r = Program(args, temp);
        // Code 2 tells a wrong command line apart from a run that failed, which ends with 1.
        EXPECT_EQ(r.code, 2) << r.errors;
        EXPECT_NE(r.errors.find("Usage"), std::string::npos) << r.errors;
    }
}

}  // namespace
}  // namespace kal::test
