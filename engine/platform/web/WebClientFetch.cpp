// The web client of the browser build: the same contract as the native one (see WebClient.h),
// with the browser's own fetch (emscripten_fetch) instead of libcurl and a worker thread. The
// callbacks run on the page's one thread between frames, so a reply is simply written and
// marked done there.
//
// What matches the native client: only http and https are fetched (file:// only for the allowed
// address and the plain files beside it, read from the data package, so the shipped catalogue
// works offline); the byte cap is counted as the bytes arrive and stops the transfer; the total
// timeout and the low-speed limit (checked a few times a second) bound the request; a status
// outside 2xx is an error with the same text. The browser itself follows redirects (only to
// http and https, at most 20, so the client's redirect cap does not apply) and verifies TLS; a
// connect timeout of its own does not exist, the total one covers it. Outside a browser (the
// node test run) there is no network: every request fails at once with a readable reason.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "engine/platform/FileIo.h"
#include "engine/platform/WebClient.h"

namespace kal {

struct WebRequest::State {
    std::string url;
    bool allowFile = false;
    WebReply reply;
    std::atomic<bool> done{false};

    void Finish(WebReply r) {
        if (done.load()) return;
        reply = std::move(r);
        done.store(true, std::memory_order_release);
    }
};

bool WebRequest::Done() const { return state_ && state_->done.load(std::memory_order_acquire); }

const WebReply& WebRequest::Reply() const {
    static const WebReply notDone{false, 0, {}, "the request has not finished"};
    return Done() ? state_->reply : notDone;
}

void WebRequest::await_suspend(Task::Handle h) const {
    auto state = state_;
    h.promise().ready = [state] { return !state || state->done.load(std::memory_order_acquire); };
}

namespace {

bool HasScheme(const std::string& url, const char* scheme) {
    const size_t n = std::strlen(scheme);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

bool InBrowser() {
    return EM_ASM_INT({ return typeof XMLHttpRequest == 'function' ? 1 : 0; }) != 0;
}

struct Pending {
    std::shared_ptr<WebRequest::State> state;
    emscripten_fetch_t* fetch = nullptr;
    WebLimits limits;
    double started = 0;
    int64_t arrived = 0;
    // The low-speed window: when it began and how many bytes had arrived then.
    double windowStart = 0;
    int64_t windowBytes = 0;
};

// Requests in flight by id; a callback whose id is gone (closed, shut down) does nothing.
std::map<uintptr_t, Pending>& InFlight() {
    static std::map<uintptr_t, Pending> pending;
    return pending;
}

uintptr_t IdOf(emscripten_fetch_t* f) { return reinterpret_cast<uintptr_t>(f->userData); }

void CloseLater(void* fetch) { emscripten_fetch_close(static_cast<emscripten_fetch_t*>(fetch)); }

// Ends request `id` with `reply` and lets go of the browser's transfer.
void End(uintptr_t id, WebReply reply, bool closeNow) {
    auto it = InFlight().find(id);
    if (it == InFlight().end()) return;
    emscripten_fetch_t* fetch = it->second.fetch;
    it->second.state->Finish(std::move(reply));
    InFlight().erase(it);
    if (!fetch) return;
    if (closeNow) emscripten_fetch_close(fetch);
    else emscripten_async_call(CloseLater, fetch, 0);  // not from inside its own progress callback
}

std::string TooLarge(const WebLimits& limits) {
    return "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
}

void OnSuccess(emscripten_fetch_t* f) {
    auto it = InFlight().find(IdOf(f));
    if (it == InFlight().end()) return;
    WebReply reply;
    reply.status = f->status;
    if (static_cast<int64_t>(f->numBytes) > it->second.limits.maxBytes) {
        reply.error = TooLarge(it->second.limits);
    } else if (reply.status < 200 || reply.status >= 300) {
        reply.error = "the server answered HTTP " + std::to_string(reply.status);
    } else {
        reply.ok = true;
        reply.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
    End(IdOf(f), std::move(reply), true);
}

void OnError(emscripten_fetch_t* f) {
    auto it = InFlight().find(IdOf(f));
    if (it == InFlight().end()) return;
    WebReply reply;
    reply.status = f->status;
    const double elapsed = emscripten_get_now() - it->second.started;
    if (f->status != 0) reply.error = "the server answered HTTP " + std::to_string(f->status);
    else if (elapsed + 50 >= static_cast<double>(it->second.limits.totalTimeoutMs))
        reply.error = "the download timed out";
    else reply.error = "cannot reach " + it->second.state->url;
    End(IdOf(f), std::move(reply), true);
}

void OnProgress(emscripten_fetch_t* f) {
    auto it = InFlight().find(IdOf(f));
    if (it == InFlight().end()) return;
    const int64_t arrived = static_cast<int64_t>(f->dataOffset + f->numBytes);
    it->second.arrived = std::max(it->second.arrived, arrived);
    const int64_t announced = static_cast<int64_t>(f->totalBytes);
    if (std::max(arrived, announced) > it->second.limits.maxBytes)
        End(IdOf(f), {false, f->status, {}, TooLarge(it->second.limits)}, false);
}

// The low-speed limit, as libcurl keeps it: fewer than lowSpeedBytesPerSecond on average over
// lowSpeedSeconds ends the request. Checked on a timer, since a stalled transfer reports nothing.
int watchdog = 0;

void CheckSpeed(void*) {
    const double now = emscripten_get_now();
    std::vector<uintptr_t> slow;
    for (auto& [id, p] : InFlight()) {
        const double window = static_cast<double>(p.limits.lowSpeedSeconds) * 1000;
        if (p.limits.lowSpeedSeconds <= 0 || now - p.windowStart < window) continue;
        const int64_t needed = static_cast<int64_t>(p.limits.lowSpeedBytesPerSecond) * p.limits.lowSpeedSeconds;
        if (p.arrived - p.windowBytes < needed) slow.push_back(id);
        p.windowStart = now;
        p.windowBytes = p.arrived;
    }
    for (uintptr_t id : slow) End(id, {false, 0, {}, "the download was too slow"}, true);
    if (InFlight().empty() && watchdog) {
        emscripten_clear_interval(watchdog);
        watchdog = 0;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a file:/// address, its escapes (%20 and the like) decoded as libcurl does.
std::string FilePath(const std::string& url) {
    const std::string rest = url.substr(std::strlen("file://"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        const int hi = rest[i] == '%' && i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(rest[i + 2]) : -1;
        if (lo >= 0) {
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// file:// for the allowed addresses: the file in the data package (or the storage).
WebReply ReadFileUrl(const std::string& url, const WebLimits& limits) {
    const std::string path = FilePath(url);
    WebReply reply;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > limits.maxBytes) {
        reply.error = TooLarge(limits);
        return reply;
    }
    std::string error;
    auto bytes = FileIo::ReadAll(path, error, static_cast<uint64_t>(limits.maxBytes));
    if (!bytes) {
        reply.error = error;
        return reply;
    }
    reply.ok = true;
    reply.body.assign(bytes->begin(), bytes->end());
    return reply;
}

}  // namespace

// The client's share of the in-flight table: its own requests, aborted when it goes.
struct WebClient::Workers {
    std::vector<uintptr_t> ids;
    ~Workers() {
        for (uintptr_t id : ids) End(id, {false, 0, {}, "the web client was shut down"}, true);
    }
};

namespace {
WebClient* current = nullptr;
uintptr_t nextId = 1;
}  // namespace

WebClient::WebClient(WebLimits limits) : limits_(limits) {}

WebClient::~WebClient() {
    if (current == this) current = nullptr;
}

WebClient& WebClient::Current() {
    if (current) return *current;
    static WebClient builtIn;
    return builtIn;
}

void WebClient::SetCurrent(WebClient* client) { current = client; }

WebRequest WebClient::Get(const std::string& url, int64_t maxBytes) {
    auto s = std::make_shared<WebRequest::State>();
    s->url = url;
    WebLimits limits = limits_;
    if (maxBytes >= 0) limits.maxBytes = std::min(maxBytes, limits_.maxBytes);
    if (IsAllowedFileUrl(url)) {
        s->allowFile = true;
        s->Finish(ReadFileUrl(url, limits));
        return WebRequest(s);
    }
    if (!HasScheme(url, "http://") && !HasScheme(url, "https://")) {
        s->Finish({false, 0, {}, "refused address \"" + url + "\": only http and https are fetched"});
        return WebRequest(s);
    }
    if (!InBrowser()) {
        s->Finish({false, 0, {}, "cannot reach " + url + ": no network here"});
        return WebRequest(s);
    }
    if (!workers_) workers_ = std::make_unique<Workers>();
    auto& ids = workers_->ids;
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](uintptr_t id) { return !InFlight().count(id); }), ids.end());

    const uintptr_t id = nextId++;
    Pending& p = InFlight()[id];
    p.state = s;
    p.limits = limits;
    p.started = emscripten_get_now();
    p.windowStart = p.started;
    ids.push_back(id);
    if (!watchdog) watchdog = emscripten_set_interval(CheckSpeed, 250, nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(limits.totalTimeoutMs);
    attr.userData = reinterpret_cast<void*>(id);
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    // A request can end inside emscripten_fetch (a refused address): then it is gone already.
    if (auto it = InFlight().find(id); it != InFlight().end()) it->second.fetch = fetch;
    return WebRequest(s);
}

}  // namespace kal
