// The web client against a loopback server: bodies, HTTP errors, timeouts, the low-speed limit,
// the byte caps, the scheme rule and the redirect cap; several transfers at once, so a stalled
// server holds up nothing else; and a task that awaits a request on the frame thread.
#include "engine/platform/WebClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "support/Harness.h"

using namespace kal;

namespace {

// An HTTP server on its own thread with one path for each behaviour the tests need. The
// constructor returns only once the server is running, so a request can be sent at once.
class LoopbackServer {
public:
    LoopbackServer() {
        server.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("olá", "text/plain"); });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            std::unique_lock lock(mutex);
            // Waiting on the condition and not sleeping lets the destructor wake this handler
            // early, so a test does not have to sit out the ten seconds.
            release.wait_for(lock, std::chrono::seconds(10), [this] { return stopping; });
            r.set_content("late", "text/plain");
        });
        // A trickle of 8 bytes every 100 ms: alive, but far below any useful speed.
        server.Get("/trickle", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex);
                // Returning false ends the stream. While the server is not stopping, each wait
                // runs its full 100 ms and one more piece goes out.
                if (release.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; })) return false;
                return sink.write("trickle.", 8);
            });
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(64 * 1024, 'x'), "application/octet-stream");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        server.Get("/hop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
        // The system picks a free port, so runs side by side do not collide. Binding happens
        // before the thread starts, so the port is known to Url from then on.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            // The flag changes under the mutex the handlers wait with. Otherwise a handler could
            // test it, miss the notification and sleep until its wait runs out.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        // The handlers are woken before the server is stopped and joined, because the join would
        // otherwise have to wait for a handler that is still asleep.
        release.notify_all();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable release;
    bool stopping = false;
};

// Polls until the reply is there. It has no time limit of its own and relies on the client's
// limits to end each request.
WebReply Wait(WebRequest r) {
    while (!r.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return r.Reply();
}

}  // namespace

TEST(WebClient, RepliesAndFaults) {
    LoopbackServer server;
    WebLimits limits;
    // Half a second is well below the ten seconds of /slow. The byte cap is a quarter of the 65536
    // bytes of /big, and three redirects leave room for the single one of /hop but not for /loop.
    limits.totalTimeoutMs = 500;
    limits.maxBytes = 16 * 1024;
    limits.maxRedirects = 3;
    WebClient client(limits);
    // bodyOrError is a piece of the body when ok is true, and of the error text when it is false.
    struct Case {
        std::string url;
        bool ok;
        std::string bodyOrError;
    };
    const Case cases[] = {
        {server.Url("/text"), true, "olá"},
        {server.Url("/hop"), true, "olá"},
        {server.Url("/missing"), false, "HTTP 404"},
        {server.Url("/slow"), false, "timed out"},
        {server.Url("/big"), false, "larger than 16384 bytes"},
        {server.Url("/loop"), false, "too many redirects"},
        {"ftp://127.0.0.1/x", false, "only http and https"},
        {"file:///etc/hostname", false, "only http and https"},
        {"FILE:///etc/hostname", false, "only http and https"},
        {"", false, "only http and https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const WebReply r = Wait(client.Get(c.url));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        const std::string& seen = c.ok ? r.body : r.error;
        EXPECT_NE(seen.find(c.bodyOrError), std::string::npos) << seen;
    }
}

TEST(WebClient, ARequestMayLowerTheByteCapButNotRaiseIt) {
    LoopbackServer server;
    WebLimits limits;
    limits.maxBytes = 128 * 1024;
    WebClient client(limits);
    // 65536 bytes fit under the client's cap of 131072, so the refusal on the next line can only
    // come from the request's own 1024.
    EXPECT_TRUE(Wait(client.Get(server.Url("/big"))).ok);
    EXPECT_NE(Wait(client.Get(server.Url("/big"), 1024)).error.find("larger than 1024 bytes"), std::string::npos);
    EXPECT_TRUE(Wait(client.Get(server.Url("/big"), 1 << 30)).ok);
    limits.maxBytes = 1024;
    WebClient small(limits);
    EXPECT_FALSE(Wait(small.Get(server.Url("/big"), 1 << 30)).ok) << "the client's own cap holds";
}

// A server that answers nothing, and one that trickles: each occupies one transfer until the
// low-speed limit gives it up, and a quick request beside them is answered at once.
TEST(WebClient, AStalledServerHoldsUpNoOtherRequestAndIsGivenUp) {
    LoopbackServer server;
    WebLimits limits;
    // Two transfers are taken by the stalled and the trickling request, and the third is left for
    // the quick one. With two, the quick request would have to wait its turn.
    limits.transfers = 3;
    // The trickle gives about 80 bytes a second, so it falls under this limit although data keeps
    // arriving.
    limits.lowSpeedBytesPerSecond = 1000;
    limits.lowSpeedSeconds = 1;
    WebClient client(limits);
    WebRequest stalled = client.Get(server.Url("/slow"));
    WebRequest trickle = client.Get(server.Url("/trickle"));
    const WebReply quick = Wait(client.Get(server.Url("/text")));
    EXPECT_TRUE(quick.ok) << quick.error;
    // The two must still be open at this point, which shows that the quick reply did not have to
    // wait for them to be given up.
    EXPECT_FALSE(stalled.Done());
    EXPECT_FALSE(trickle.Done());
    for (WebRequest* r : {&stalled, &trickle}) {
        const WebReply reply = Wait(*r);
        EXPECT_FALSE(reply.ok);
        EXPECT_NE(reply.error.find("too slow"), std::string::npos) << reply.error;
    }
}

TEST(WebClient, FileAddressOnlyForTheAllowedOneAndPlainFilesBesideIt) {
    test::TempDir dir;
    const std::string file = dir.Str() + "/OutdoorDatabase";
    { std::ofstream(file) << R"({"images":[]})"; }
    { std::ofstream(dir.Str() + "/Centro.png") << "png"; }
    std::filesystem::create_directories(dir.Path() / "sub");
    { std::ofstream(dir.Str() + "/sub/x.png") << "png"; }
    WebClient client;
    // Allowing one file also opens plain files directly beside it, which is how Centro.png can be
    // read below, but not those in subfolders.
    client.AllowFileUrl("file://" + file);
    EXPECT_EQ(Wait(client.Get("file://" + file)).body, R"({"images":[]})");
    EXPECT_EQ(Wait(client.Get("file://" + dir.Str() + "/Centro.png")).body, "png");
    // The path through ".." leads to a file that exists and is readable by its plain address, so
    // it is the form of the address that is refused. The escaped dots, the hidden name and the
    // bare folder are refused too.
    const std::string refused[] = {
        "file://" + dir.Str() + "/other",  // allowed, but there is no such file
        "file://" + dir.Str() + "/sub/x.png",
        "file://" + dir.Str() + "/../" + dir.Path().filename().string() + "/Centro.png",
        "file://" + dir.Str() + "/%2e%2e/etc/hostname",
        "file://" + dir.Str() + "/.hidden",
        "file://" + dir.Str() + "/",
        "file:///etc/hostname",
    };
    for (const auto& url : refused) EXPECT_FALSE(Wait(client.Get(url)).ok) << url;
    // The permission belongs to one client, so a new one starts with none.
    EXPECT_FALSE(WebClient().IsAllowedFileUrl("file://" + file)) << "nothing is allowed until asked";
}

namespace {
// Fetch suspends at the co_await and stores the reply, and the thread it continued on, once it is
// resumed.
struct Fetcher : Component {
    KAL_COMPONENT(Fetcher)
    static void Describe(TypeBuilder<Fetcher>&) {}
    std::string url;
    WebReply reply;
    bool done = false;
    std::thread::id resumedOn;
    Task Fetch() {
        reply = co_await WebClient::Current().Get(url);
        resumedOn = std::this_thread::get_id();
        done = true;
    }
};
}  // namespace

TEST(WebClient, TaskResumesOnTheFrameThread) {
    LoopbackServer server;
    WebClient client;
    // Fetch asks for the current client when it runs, so the client has to be set before the
    // coroutine starts.
    WebClient::SetCurrent(&client);
    test::Harness h;
    RegisterComponent<Fetcher>();
    auto* f = h.world.CreateObject("F")->AddComponent<Fetcher>();
    f->url = server.Url("/text");
    f->StartCoroutine(f->Fetch());
    // The coroutine goes on only as frames are stepped. The bound of 5000 makes a lost reply fail
    // the test and not hang it.
    for (int i = 0; i < 5000 && !f->done; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Cleared before the assertion, which may leave the test early and would then leave a pointer
    // to a destroyed local client.
    WebClient::SetCurrent(nullptr);
    ASSERT_TRUE(f->done);
    EXPECT_TRUE(f->reply.ok);
    EXPECT_EQ(f->reply.body, "olá");
    EXPECT_EQ(f->resumedOn, std::this_thread::get_id());
}
