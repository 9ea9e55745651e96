#include "engine/platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"
#endif

namespace kal::FileIo {
namespace {

int64_t writeFault = -1;

std::string Reason() { return std::strerror(errno); }

bool WriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Flushes the directory entry of a rename to disk (best effort: not every file system can).
void SyncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// What a path names when it is not a regular file, for readable errors.
static std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::string& error, uint64_t maxBytes) {
    // Non-blocking, so that opening a named pipe returns at once instead of waiting for a writer;
    // the kind is checked on the open file, so nothing can swap it in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + path + ": " + Reason();
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::vector<uint8_t>> result;
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + path + ": " + Reason();
    } else if (!S_ISREG(st.st_mode)) {
        const std::string kind = KindOf(st.st_mode);
        error = path + (kind == "not a regular file" ? " is " + kind : " is " + kind + ", not a file");
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = path + " is too large to read (" + std::to_string(st.st_size) + " bytes, at most " +
                std::to_string(maxBytes) + ")";
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        std::string fault;
        while (got < bytes.size() && fault.empty()) {
            const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fault = Reason();
            else if (r == 0) fault = "it ended early";
            else got += static_cast<size_t>(r);
        }
        if (fault.empty()) result = std::move(bytes);
        else error = "cannot read " + path + ": " + fault;
    }
    ::close(fd);
    return result;
}

bool WriteAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::filesystem::path target(path);
    const std::string temp = path + ".tmp";
    // Whatever sits at the temporary name (a file left by a crash, or a link planted there) is
    // removed, and the new file is created exclusively, never through a link.
    ::unlink(temp.c_str());  // when this fails, the exclusive create below says why
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + Reason();
        return false;
    }
    size_t n = bytes.size();
    const bool faulty = writeFault >= 0 && static_cast<uint64_t>(writeFault) < n;
    if (faulty) n = static_cast<size_t>(writeFault);
    bool ok = WriteAll(fd, bytes.data(), n);
    if (faulty) {
        errno = ENOSPC;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok) error = "cannot write " + temp + ": " + Reason();
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + temp + ": " + Reason();
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + Reason();
        ok = false;
    }
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    SyncDirectory(target.parent_path());
#ifdef __EMSCRIPTEN__
    WebPage::PersistData();  // in a browser a file lasts only once it is in IndexedDB
#endif
    return true;
}

bool CanWriteIn(const std::string& dir, std::string& reason) {
    const std::string probe = (dir.empty() ? std::string(".") : dir) + "/.write-test-" + std::to_string(::getpid());
    ::unlink(probe.c_str());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = Reason();
        return false;
    }
    const uint8_t byte = 0;
    const bool ok = WriteAll(fd, &byte, 1) && ::fsync(fd) == 0;
    if (!ok) reason = Reason();
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

void SetWriteFault(int64_t failAfterBytes) { writeFault = failAfterBytes; }

}  // namespace kal::FileIo
