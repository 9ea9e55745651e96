// The web client: downloads run with libcurl on one worker thread; a task awaits the request
// and continues on the frame thread once it has finished:
//
//     WebReply reply = co_await WebClient::Current().Get(url);
//     if (!reply.ok) { ... reply.error ... }  else { use reply.body }
//
// Only http and https addresses are fetched (file:// only for the one address allowed with
// AllowFileUrl, the catalogue named by the settings). TLS peers are verified; connect and total
// timeouts, a byte cap (counted as the bytes arrive) and a redirect cap bound every request.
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
    ~WebClient();  // aborts what is in flight and joins the worker
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The client the game uses; tests may install their own with SetCurrent.
    static WebClient& Current();
    static void SetCurrent(WebClient* client);  // nullptr restores the built-in one

    // Starts a GET. The body is returned as it came (text or picture bytes alike).
    WebRequest Get(const std::string& url);
    // Permits file:// for exactly this address (the catalogue the settings name).
    void AllowFileUrl(const std::string& url);
    const WebLimits& Limits() const { return limits_; }

private:
    struct Worker;
    WebLimits limits_;
    std::string allowedFileUrl_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kal
