// The web client: downloads run with libcurl on a few worker threads at once; a task awaits the
// request and continues on the frame thread once it has finished:
//
//     WebReply reply = co_await WebClient::Current().Get(url);
//     if (!reply.ok) { ... reply.error ... }  else { use reply.body }
//
// Only http and https addresses are fetched (file:// only for the one address allowed with
// AllowFileUrl, the catalogue named by the settings, and the files beside it). TLS peers are
// verified; connect and total timeouts, a low-speed limit, a byte cap (counted as the bytes
// arrive) and a redirect cap bound every request. Several transfers run side by side, so one
// slow or stalled server holds up only its own requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Task.h"

namespace kal {

struct WebReply {
    bool ok = false;
    long status = 0;    // HTTP status, 0 when no answer came
    std::string body;   // the text or the bytes of the answer
    std::string error;  // readable reason when !ok
    std::span<const uint8_t> Bytes() const { return {reinterpret_cast<const uint8_t*>(body.data()), body.size()}; }
};

struct WebLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    int64_t maxBytes = 16 * 1024 * 1024;
    long maxRedirects = 5;
    // A transfer slower than this many bytes per second for lowSpeedSeconds is given up.
    long lowSpeedBytesPerSecond = 256;
    long lowSpeedSeconds = 8;
    // How many transfers run at the same time; later requests wait for a free one.
    int transfers = 3;
};

// One request in flight. Awaitable from a Task; Done() and Reply() may also be polled on the
// frame thread. Copies share the same request.
class WebRequest {
public:
    struct State;
    WebRequest() = default;
    explicit WebRequest(std::shared_ptr<State> s) : state_(std::move(s)) {}

    bool Done() const;
    // The reply once Done(); an error reply before.
    const WebReply& Reply() const;

    bool await_ready() const { return Done(); }
    void await_suspend(Task::Handle h) const;
    WebReply await_resume() const { return Reply(); }

private:
    std::shared_ptr<State> state_;
};

class WebClient {
public:
    explicit WebClient(WebLimits limits = {});
    ~WebClient();  // aborts what is in flight and joins the workers
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The client the game uses; tests may install their own with SetCurrent.
    static WebClient& Current();
    static void SetCurrent(WebClient* client);  // nullptr restores the built-in one

    // Starts a GET. The body is returned as it came (text or picture bytes alike). `maxBytes`
    // lowers the client's byte cap for this request (a picture, a catalogue); it never raises it.
    WebRequest Get(const std::string& url, int64_t maxBytes = -1);
    // Permits file:// for exactly this address (the catalogue the settings name) and for the
    // files in the same folder whose names are plain (letters, digits, ".", "-", "_"; not
    // starting with "."), which are the pictures a catalogue kept on the device lists.
    void AllowFileUrl(const std::string& url);
    bool IsAllowedFileUrl(const std::string& url) const;
    const WebLimits& Limits() const { return limits_; }

private:
    struct Workers;
    WebLimits limits_;
    std::string allowedFileUrl_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace kal
