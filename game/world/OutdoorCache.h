// The billboards' picture cache: which names taken from addresses may name a cache file, how a
// catalogue entry becomes an address, and the work on a picture that runs off the frame thread
// (reading and decoding a cached file; decoding, re-encoding as PNG and storing a download).
//
//     outdoor::PictureJob job = outdoor::PictureJob::LoadCached(path);
//     outdoor::PictureResult r = co_await job;   // resumes on the frame thread
//
// A job runs on a thread of its own (where none can be started, as in a browser page, at once on
// the frame thread) and owns everything it touches, so the component that started it may go away
// meanwhile: the result is then dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/platform/Picture.h"

namespace kal::outdoor {

// Caps of what the billboards take from the network and the cache.
constexpr int64_t kMaxCatalogueBytes = 256 * 1024;
constexpr int64_t kMaxPictureBytes = 4 * 1024 * 1024;
constexpr size_t kMaxFileNameLength = 120;
// 2048 x 2048 at most: a billboard face never needs more, and 16 MB of pixels is the most a
// download can make the game hold.
PictureLimits PictureCaps();

// The part of an address after its last "/" (the whole text when it has none).
std::string FileNameOf(const std::string& address);
// Whether a name taken from an address may name a file in the cache: not empty, not "." or "..",
// no "/" or "\" and no control characters, at most kMaxFileNameLength bytes, not the catalogue's
// own file name, and not ending in ".tmp" (the temporary files of replaced cache files).
bool IsSafeCacheName(const std::string& name, const std::string& catalogueFileName);
// A catalogue entry as an address: an entry with a scheme ("https://...") as it is, any other
// beside the catalogue (a catalogue kept with the game lists its pictures by file name).
std::string ResolveEntry(const std::string& entry, const std::string& catalogueAddress);

struct PictureResult {
    bool ok = false;
    Picture picture;
    std::string error;
};

class PictureJob {
public:
    struct State;
    // Reads `file` and decodes it (PNG or JPEG by content, within PictureCaps).
    static PictureJob LoadCached(std::string file);
    // Decodes downloaded bytes, encodes them as PNG and writes them to `file`, replacing it.
    // On any failure the file is deleted.
    static PictureJob StoreDownloaded(std::string bytes, std::string file);

    bool Done() const;
    bool await_ready() const { return Done(); }
    void await_suspend(Task::Handle h) const;
    PictureResult await_resume() const;

private:
    explicit PictureJob(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

}  // namespace kal::outdoor
