// Plain file operations with the safety rules of the project: a file is replaced through a
// temporary file in the same directory, flushed to disk and renamed over the old one, so a crash
// part-way never leaves a half-written file in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kal::FileIo {

// Reads a whole regular file; nullopt (and `error`) if it cannot be read, is something else (a
// folder, a named pipe, a device: never waits on one) or exceeds maxBytes.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::string& error,
                                            uint64_t maxBytes = 64ull * 1024 * 1024);
// Replaces `path` with `bytes` atomically, through "<path>.tmp" (created afresh, never through a
// link planted there). False with a reason; the old file is then untouched.
bool WriteAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// Whether a file can be created and written in `dir` now (a probe file, removed at once).
bool CanWriteIn(const std::string& dir, std::string& reason);
// Tests: make the next atomic writes fail after this many bytes of the temporary file, as a
// crash or a full disk would; a negative value turns the fault off.
void SetWriteFault(int64_t failAfterBytes);

}  // namespace kal::FileIo
