// The browser build's web client and opener in a real browser (browser_test.mjs loads it in
// headless Chromium after the city test): the same replies, caps, schemes and errors as the
// desktop client's tests, against the test's own loopback server, and the opener that opens a
// new tab only for http and https addresses. The page stubs window.open to record the calls.
//
// The server's port comes as the first argument. Prints one line per case, "fetch test: ok ..."
// or "fetch test: FAILED ...", then "fetch test: done, N failed".
#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Browser.h"
#include "engine/platform/WebClient.h"

using namespace kal;

namespace {

struct Case {
    std::string name;
    WebRequest request;
    bool ok;
    std::string bodyOrError;  // the body when ok, a part of the error otherwise
};

std::vector<Case> cases;
int failed = 0;
std::string base;

void Check(bool good, const std::string& what) {
    std::printf("fetch test: %s %s\n", good ? "ok" : "FAILED", what.c_str());
    if (!good) ++failed;
}

WebClient& Client() {
    static WebClient client([] {
        WebLimits limits;
        limits.totalTimeoutMs = 1500;
        limits.maxBytes = 16 * 1024;
        limits.lowSpeedBytesPerSecond = 1000;
        limits.lowSpeedSeconds = 1;
        return limits;
    }());
    return client;
}

// A client whose total timeout comes before its low-speed limit.
WebClient& Impatient() {
    static WebClient client([] {
        WebLimits limits;
        limits.totalTimeoutMs = 500;
        return limits;
    }());
    return client;
}

void Add(const std::string& name, WebRequest request, bool ok, const std::string& bodyOrError) {
    cases.push_back({name, std::move(request), ok, bodyOrError});
}

void StartCases() {
    WebClient& c = Client();
    c.AllowFileUrl("file:///shipped/billboards/OutdoorDatabase");
    Add("a text", c.Get(base + "/text"), true, "olá");
    Add("a redirect to http", c.Get(base + "/hop"), true, "olá");
    Add("HTTP 404", c.Get(base + "/missing"), false, "the server answered HTTP 404");
    Add("a server that never answers", c.Get(base + "/slow"), false, "the download was too slow");
    Add("the total timeout", Impatient().Get(base + "/slow"), false, "the download timed out");
    Add("a trickle", c.Get(base + "/trickle"), false, "the download was too slow");
    Add("a body over the client's cap", c.Get(base + "/big"), false, "the answer is larger than 16384 bytes");
    Add("a body over the cap, no length announced", c.Get(base + "/big-chunked"), false,
        "the answer is larger than 16384 bytes");
    Add("a per-request cap", c.Get(base + "/text", 3), false, "the answer is larger than 3 bytes");
    Add("a per-request cap never raises the client's", c.Get(base + "/big", 1 << 30), false,
        "the answer is larger than 16384 bytes");
    Add("the body just at the cap", c.Get(base + "/exact"), true, std::string(16 * 1024, 'x'));
    Add("ftp", c.Get("ftp://127.0.0.1/x"), false, "only http and https are fetched");
    Add("javascript", c.Get("javascript:alert(1)"), false, "only http and https are fetched");
    Add("a data address", c.Get("data:text/plain,hi"), false, "only http and https are fetched");
    Add("an empty address", c.Get(""), false, "only http and https are fetched");
    Add("a file address not allowed", c.Get("file:///shipped/secret.txt"), false, "only http and https are fetched");
    Add("a file address in a folder below", c.Get("file:///shipped/billboards/sub/x.png"), false,
        "only http and https are fetched");
    Add("a file address climbing out", c.Get("file:///shipped/billboards/../secret.txt"), false,
        "only http and https are fetched");
    Add("the allowed catalogue", c.Get("file:///shipped/billboards/OutdoorDatabase"), true, "{\"images\":[]}");
    Add("a picture beside it", c.Get("file:///shipped/billboards/Centro.png"), true, "png");
    Add("an escaped name beside it", c.Get("file:///shipped/billboards/Centr%6F.png"), false,
        "only http and https are fetched");
    Add("a picture beside it over the cap", c.Get("file:///shipped/billboards/Centro.png", 2), false,
        "the answer is larger than 2 bytes");
    Add("a picture beside it that is missing", c.Get("file:///shipped/billboards/Nada.png"), false, "");
}

// The opener: only plain http and https addresses reach window.open, as a new tab without a
// handle on the game's page.
void CheckOpener() {
    const struct {
        const char* url;
        bool opens;
    } addresses[] = {
        {"https://www.example.org/kalvudrin", true},
        {"HTTP://example.org/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"https://exa mple.org/", false},
        {"ftp://example.org/", false},
        {"", false},
    };
    for (const auto& a : addresses) {
        EM_ASM({ window.kalOpened = []; });
        const bool said = Browser::OpenUrl(a.url);
        const int calls = EM_ASM_INT({ return window.kalOpened.length; });
        bool right = said == a.opens && calls == (a.opens ? 1 : 0);
        if (a.opens && calls == 1) {
            right =
                right && EM_ASM_INT(
                             {
                                 const c = window.kalOpened[0];
                                 return c[0] == UTF8ToString($0) && c[1] == '_blank' && c[2].indexOf('noopener') >= 0;
                             },
                             a.url) != 0;
        }
        Check(right,
              std::string("the opener with \"") + a.url + "\"" + (a.opens ? " opens a new tab" : " opens nothing") +
                  (right ? "" : ": " + std::to_string(calls) + " calls, " + (said ? "said opened" : "said not")));
    }
}

void Poll() {
    for (const Case& c : cases)
        if (!c.request.Done()) return;
    for (const Case& c : cases) {
        const WebReply& r = c.request.Reply();
        const std::string& seen = c.ok ? r.body : r.error;
        const bool right =
            r.ok == c.ok && (c.ok ? seen == c.bodyOrError : seen.find(c.bodyOrError) != std::string::npos);
        Check(right && (c.ok || !r.error.empty()),
              c.name + (right ? "" : ": got " + (r.ok ? "a body" : "\"" + r.error + "\"")));
    }
    CheckOpener();
    std::printf("fetch test: done, %d failed\n", failed);
    emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
    base = std::string("http://127.0.0.1:") + (argc > 1 ? argv[1] : "0") + "/fetch";
    StartCases();
    emscripten_set_main_loop(Poll, 10, 0);
    return 0;
}
