// Reading and replacing files: only regular files are read, and a replacement never writes
// through whatever sits at the temporary name.
#include "engine/platform/FileIo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/Harness.h"

using namespace kal;
namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(FileIo, ReadsOnlyRegularFilesAndSaysWhatElseItFound) {
    test::TempDir dir;
    std::ofstream(dir.Path() / "small") << "abc";
    fs::create_directory(dir.Path() / "folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0644), 0);
    // Held open both ways, so that a reader that waits for a writer would not hang this test.
    const int pipeEnd = ::open((dir.Path() / "pipe").c_str(), O_RDWR | O_NONBLOCK);
    struct Case {
        fs::path path;
        const char* reason;  // empty: read
    };
    const Case cases[] = {
        {dir.Path() / "small", ""},
        {dir.Path() / "folder", "is a folder, not a file"},
        {dir.Path() / "pipe", "is a named pipe, not a file"},  // at once: no writer is waited for
        {"/dev/null", "is a device, not a file"},
        {dir.Path() / "missing", "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const auto bytes = FileIo::ReadAll(c.path.string(), error);
        if (!*c.reason) {
            ASSERT_TRUE(bytes) << error;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "abc");
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    ::close(pipeEnd);
    std::string error;
    EXPECT_FALSE(FileIo::ReadAll((dir.Path() / "small").string(), error, 2));
    EXPECT_NE(error.find("too large to read (3 bytes, at most 2)"), std::string::npos) << error;
}

TEST(FileIo, ReplacingNeverWritesThroughALinkAtTheTemporaryName) {
    test::TempDir dir;
    const fs::path target = dir.Path() / "Dados.qz", victim = dir.Path() / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, dir.Path() / "Dados.qz.tmp");
    const uint8_t bytes[] = {'n', 'e', 'w'};
    std::string error;
    ASSERT_TRUE(FileIo::WriteAtomically(target.string(), bytes, error)) << error;
    EXPECT_EQ(Contents(victim), "keep me");
    EXPECT_EQ(Contents(target), "new");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_FALSE(fs::exists(dir.Path() / "Dados.qz.tmp"));
    // A link to a place that does not exist yet is not followed either.
    fs::create_symlink(dir.Path() / "planted", dir.Path() / "Dados.qz.tmp");
    ASSERT_TRUE(FileIo::WriteAtomically(target.string(), bytes, error)) << error;
    EXPECT_FALSE(fs::exists(dir.Path() / "planted"));
}

TEST(FileIo, TellsWhetherAFolderCanBeWritten) {
    test::TempDir dir;
    std::string reason;
    EXPECT_TRUE(FileIo::CanWriteIn(dir.Str(), reason)) << reason;
    EXPECT_TRUE(fs::is_empty(dir.Path()));  // the probe is gone
    std::ofstream(dir.Path() / "file") << "x";
    EXPECT_FALSE(FileIo::CanWriteIn((dir.Path() / "file" / "below").string(), reason));
    EXPECT_EQ(reason, "Not a directory");
}
