// The web client's workers: a few threads that take the queued requests in order and run each
// with libcurl, so a stalled transfer occupies one worker and the others go on. A request's reply
// is written by its worker and published with a release store of `done`; the frame thread reads
// it only after seeing `done`.
#include "engine/platform/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kal {

// Shared by every copy of the request, the queue and the worker, so it lives until the last of
// them lets go. Get fills in the address, allowFile and maxBytes before Push, and they are only
// read after that, which is why they need no lock.
struct WebRequest::State {
    std::string url;
    bool allowFile = false;
    int64_t maxBytes = 0;
    WebReply reply;
    std::atomic<bool> done{false};

    // Must run once per request: after the store the frame thread may be reading the reply, so a
    // second move into it would race.
    void Finish(WebReply r) {
        reply = std::move(r);
        done.store(true, std::memory_order_release);
    }
};

bool WebRequest::Done() const { return state_ && state_->done.load(std::memory_order_acquire); }

const WebReply& WebRequest::Reply() const {
    // Also what a default-constructed request returns, since it has no state and never becomes
    // done.
    static const WebReply notDone{false, 0, {}, "the request has not finished"};
    return Done() ? state_->reply : notDone;
}

void WebRequest::await_suspend(Task::Handle h) const {
    // The lambda holds its own share of the state, so the WebRequest may go away while the task
    // waits. A null state counts as ready, otherwise the task would wait forever; it then resumes
    // with the "not finished" error reply.
    auto state = state_;
    h.promise().ready = [state] { return !state || state->done.load(std::memory_order_acquire); };
}

namespace {

struct Transfer {
    std::string body;
    int64_t maxBytes = 0;
    bool overLimit = false;
    const std::atomic<bool>* stopping = nullptr;
};

// The size is tested before appending, so the body never exceeds maxBytes. With a cap of 100 and
// 90 bytes held, a chunk of 10 is kept and a chunk of 11 ends the transfer.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (static_cast<int64_t>(t->body.size() + n) > t->maxBytes) {
        t->overLimit = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// A nonzero result makes libcurl abort. It calls this even when no data moves, so shutdown need
// not wait for a stalled transfer to time out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

bool HasScheme(const std::string& url, const char* scheme) {
    const size_t n = std::strlen(scheme);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

WebReply Perform(const std::string& url, bool allowFile, int64_t maxBytes, const WebLimits& limits,
                 const std::atomic<bool>& stopping) {
    WebReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = "cannot start a download";
        return reply;
    }
    Transfer t;
    t.maxBytes = maxBytes;
    t.stopping = &stopping;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowFile ? "file" : "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // Ends a transfer early when its size is announced; OnData catches those whose size is unknown
    // beforehand.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    // libcurl must not use signals for its timeouts when several threads run transfers.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // libcurl calls the progress function only when this is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kalvudrin/0.1");
    const CURLcode rc = curl_easy_perform(curl);
    // Must come before the cleanup, which frees the handle. The status stays 0 if no response
    // arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    // Tested first because an abort by OnData comes back as a plain write error, which would hide
    // the real reason.
    if (t.overLimit || rc == CURLE_FILESIZE_EXCEEDED) {
        reply.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (rc == CURLE_TOO_MANY_REDIRECTS) {
        reply.error = "too many redirects";
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        // The low-speed limit reports itself as a timeout too; the text tells them apart.
        const bool slow = std::strstr(errorText, "too slow") != nullptr;
        reply.error = slow ? "the download was too slow" : "the download timed out";
    } else if (rc != CURLE_OK) {
        reply.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    } else if (!allowFile && (reply.status < 200 || reply.status >= 300)) {
        reply.error = "the server answered HTTP " + std::to_string(reply.status);
    } else {
        reply.ok = true;
        reply.body = std::move(t.body);
    }
    return reply;
}

}  // namespace

struct WebClient::Workers {
    WebLimits limits;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<WebRequest::State>> queue;
    // Atomic because OnProgress reads it in mid-transfer without the mutex.
    std::atomic<bool> stopping{false};
    std::vector<std::thread> threads;

    explicit Workers(const WebLimits& l) : limits(l) {
        static std::once_flag init;
        // Once per process, however many clients exist, and before the first worker can use
        // libcurl.
        std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        const int n = std::max(1, limits.transfers);
        for (int i = 0; i < n; ++i) threads.emplace_back([this] { Run(); });
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so that a worker which has just found nothing to do cannot miss
            // the wake-up and sleep on, which would block the join.
            stopping = true;
        }
        wake.notify_all();
        for (auto& t : threads) t.join();
        // No lock is needed once the workers have joined. Finishing the leftover requests lets
        // tasks awaiting them continue.
        for (auto& s : queue) s->Finish({false, 0, {}, "the web client was shut down"});
    }
    void Push(std::shared_ptr<WebRequest::State> s) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(s));
        }
        wake.notify_one();
    }
    void Run() {
        for (;;) {
            std::shared_ptr<WebRequest::State> s;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                // Stopping wins over a filled queue; the destructor answers what is left there.
                if (stopping) return;
                s = std::move(queue.front());
                queue.pop_front();
            }
            // Runs outside the lock, so other workers can take requests and Get can queue more
            // meanwhile.
            WebReply r = Perform(s->url, s->allowFile, s->maxBytes, limits, stopping);
            // Replaces libcurl's abort text; a transfer that succeeded just before the stop keeps
            // its reply.
            if (stopping && !r.ok) r.error = "the web client was shut down";
            s->Finish(std::move(r));
        }
    }
};

namespace {
// Not owned: whoever installs a client keeps it alive, and its destructor clears this pointer.
WebClient* current = nullptr;
}

WebClient::WebClient(WebLimits limits) : limits_(limits) {}

WebClient::~WebClient() {
    // The workers are stopped and joined after this body, when workers_ is destroyed.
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
    // A negative value means the client's cap. With a cap of 16777216, asking for 1000 gives 1000
    // and asking for 20000000 gives 16777216.
    s->maxBytes = maxBytes < 0 ? limits_.maxBytes : std::min(maxBytes, limits_.maxBytes);
    if (IsAllowedFileUrl(url)) {
        s->allowFile = true;
    } else if (!HasScheme(url, "http://") && !HasScheme(url, "https://")) {
        // Finished without a worker, so awaiting it continues at once.
        s->Finish({false, 0, {}, "refused address \"" + url + "\": only http and https are fetched"});
        return WebRequest(s);
    }
    // Threads start with the first accepted request, so an unused client has none.
    if (!workers_) workers_ = std::make_unique<Workers>(limits_);
    workers_->Push(s);
    return WebRequest(s);
}

}  // namespace kal
