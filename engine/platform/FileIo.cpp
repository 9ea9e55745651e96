#include "engine/platform/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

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

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::string& error, uint64_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
        error = path + " is too large to read";
        return std::nullopt;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool WriteAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::filesystem::path target(path);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

void SetWriteFault(int64_t failAfterBytes) { writeFault = failAfterBytes; }

}  // namespace kal::FileIo
