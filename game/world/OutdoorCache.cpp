// Sections: jobs
#include "game/world/OutdoorCache.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/FileIo.h"

namespace kal::outdoor {

PictureLimits PictureCaps() {
    PictureLimits caps;
    caps.maxWidth = 2048;
    caps.maxHeight = 2048;
    caps.maxPixels = 2048LL * 2048LL;
    return caps;
}

// An address that ends in "/" gives an empty name, which IsSafeCacheName refuses.
std::string FileNameOf(const std::string& address) {
    const size_t slash = address.find_last_of('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

bool IsSafeCacheName(const std::string& name, const std::string& catalogueFileName) {
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxFileNameLength) return false;
    for (const char c : name) {
        // Plain char may be signed; without the cast, the bytes of non-ASCII letters would be
        // negative, fall below 0x20 and be refused.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    if (name == catalogueFileName) return false;
    // The length test comes first: for a shorter name, size() - 4 would wrap round and compare
    // would throw.
    return !(name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0);
}

std::string ResolveEntry(const std::string& entry, const std::string& catalogueAddress) {
    if (entry.find("://") != std::string::npos) return entry;
    // The cut keeps the slash: entry "a.png" beside catalogue "pics/OutdoorDatabase" becomes
    // "pics/a.png".
    const size_t slash = catalogueAddress.find_last_of('/');
    return slash == std::string::npos ? entry : catalogueAddress.substr(0, slash + 1) + entry;
}

// ---- jobs ------------------------------------------------------------------------------------

struct PictureJob::State {
    PictureResult result;
    std::atomic<bool> done{false};
};

namespace {

// Where no thread can be started (a browser page without threads, a process out of them) the
// work runs at once on the frame thread: slower for that frame, but the picture still shows.
std::shared_ptr<PictureJob::State> Run(std::function<PictureResult()> work) {
    auto state = std::make_shared<PictureJob::State>();
    // The work sits behind a shared pointer so that the catch branch can still call it when the
    // thread failed to start.
    auto job = std::make_shared<std::function<PictureResult()>>(std::move(work));
    try {
        std::thread([state, job] {
            state->result = (*job)();
            // Stored with release after the result is written and read with acquire in Done, so
            // whoever sees true also sees the whole result.
            state->done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        state->result = (*job)();
        state->done.store(true, std::memory_order_release);
    }
    return state;
}

PictureResult Decode(std::span<const uint8_t> bytes) {
    PictureResult r;
    r.ok = DecodePicture(bytes, r.picture, r.error, PictureCaps());
    return r;
}

void Remove(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace

PictureJob PictureJob::LoadCached(std::string file) {
    return PictureJob(Run([file = std::move(file)] {
        std::string error;
        // A cached file is a PNG that this game wrote; a larger one is not worth reading.
        const auto bytes = FileIo::ReadAll(file, error, static_cast<uint64_t>(kMaxPictureBytes) * 4);
        if (!bytes) return PictureResult{false, {}, error};
        PictureResult r = Decode(*bytes);
        if (!r.ok) r.error = file + ": " + r.error;
        return r;
    }));
}

PictureJob PictureJob::StoreDownloaded(std::string bytes, std::string file) {
    return PictureJob(Run([bytes = std::move(bytes), file = std::move(file)] {
        PictureResult r = Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        std::vector<uint8_t> png;
        // Each step runs only if the one before it succeeded, so r.error keeps the first failure.
        if (r.ok && !EncodePng(r.picture, png, r.error)) r.ok = false;
        if (r.ok && !FileIo::WriteAtomically(file, png, r.error)) r.ok = false;
        if (!r.ok) {
            // No file should stay under this name after a failure, since LoadImage would take it
            // for a cached picture.
            Remove(file);
            r.picture = {};
        }
        return r;
    }));
}

bool PictureJob::Done() const { return state_ && state_->done.load(std::memory_order_acquire); }

void PictureJob::await_suspend(Task::Handle h) const {
    // Copies the shared pointer rather than capturing `this`, so the test holds its own share of
    // the state.
    auto state = state_;
    h.promise().ready = [state] { return state->done.load(std::memory_order_acquire); };
}

// Moves the result out of the state, so a job can be awaited for its picture only once.
PictureResult PictureJob::await_resume() const { return Done() ? std::move(state_->result) : PictureResult{}; }

}  // namespace kal::outdoor
