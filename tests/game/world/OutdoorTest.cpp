// The billboards against a loopback server: the catalogue downloaded, cached and used offline,
// pictures fetched once per turn and cached as PNG whatever their names say, broken, oversized
// and unsafely named pictures shown as the default picture and never stored, an empty catalogue
// behaving as none, a stalled catalogue server that holds nothing still, and the turns themselves.
#include "game/world/Outdoor.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <turbojpeg.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "app/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Picture.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/Atmosphere.h"
#include "game/world/OutdoorCache.h"
#include "support/Harness.h"

namespace kal {
namespace {

namespace fs = std::filesystem;

// Runs one billboard at a time against a small HTTP server on the loopback address and checks the
// pictures on its faces, the requests the server counted and the files in the cache folder. Place
// starts a billboard, Settle gives downloads and picture work real time while game time stands
// still, and Play advances game time so that the prisms turn. The catalogue, settings and current
// web client are static, so the fixture sets and clears them around each test. Clearing the
// catalogue within a test imitates a new run of the program, with only the disk cache left.
std::string Png(int w, int h, uint8_t red) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = red;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(EncodePng(p, out, error)) << error;
    return std::string(out.begin(), out.end());
}

std::string Jpeg(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 180);
    tjhandle tj = tjInitCompress();
    // A null buffer of size 0 makes the compressor allocate the memory itself, so it must go back
    // through tjFree, after the bytes were copied into the string.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgba.data(), w, 0, h, TJPF_RGBA, &buf, &size, TJSAMP_444, 90, 0), 0);
    std::string out(reinterpret_cast<char*>(buf), size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

// Serves whatever `routes` holds; a stalled route answers only when released or stopped. Counts
// the requests per path.
class PictureServer {
public:
    // Kept an aggregate so that a test can write {body} or {"", 404} and leave the rest at its
    // defaults.
    struct Route {
        std::string body;
        int status = 200;
        bool stall = false;
    };
    PictureServer() {
        // Runs on the server's threads, so the routes, the counts and the stop flag are touched
        // under the mutex. The request is counted before the route is looked up, so unknown paths
        // and stalled requests count as soon as they arrive.
        server.Get(R"(/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
            std::unique_lock lock(mutex);
            ++hits[q.path];
            auto it = routes.find(q.path);
            if (it == routes.end()) {
                r.status = 404;
                return;
            }
            // A copy, because the wait below gives up the mutex and Set may replace the map entry
            // meanwhile.
            const Route route = it->second;
            // Only the destructor sets the flag, so a stalled request is held for as long as the
            // server lives. Waiting releases the mutex, which lets other requests be answered and
            // counted.
            if (route.stall) release.wait(lock, [this] { return stopping; });
            r.status = route.status;
            r.set_content(route.body, "application/octet-stream");
        });
        // The system picks a free port. Binding before the thread starts means Url can name the
        // port at once, and the loop below holds the constructor until the server accepts
        // requests.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        {
            // Setting the flag under the mutex keeps a handler from missing it between its check
            // and its wait. The handlers are woken before the server stops, since a stalled one
            // would otherwise keep the listening thread from ending and the join would hang.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        release.notify_all();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void Set(const std::string& path, Route r) {
        std::lock_guard lock(mutex);
        routes[path] = std::move(r);
    }
    // Entries go into the JSON text as they are, so a caller must escape special characters. Two
    // entries a and b give {"images": ["a", "b"]}.
    void Catalogue(const std::vector<std::string>& entries) {
        std::string json = R"({"images": [)";
        for (size_t i = 0; i < entries.size(); ++i) json += (i ? ", \"" : "\"") + entries[i] + "\"";
        Set("/OutdoorDatabase", {json + "]}"});
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        // Asking about a path that was never requested inserts it with a count of 0, and
        // PathsAsked then counts that path too.
        return hits[path];
    }
    // How many different paths were asked for.
    size_t PathsAsked() {
        std::lock_guard lock(mutex);
        return hits.size();
    }
    // Returns a copy: a test changes it and hands it back with Set, so the handler never sees a
    // half-changed route.
    Route RouteAt(const std::string& path) {
        std::lock_guard lock(mutex);
        return routes[path];
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable release;
    bool stopping = false;
    std::map<std::string, Route> routes;
    std::map<std::string, int> hits;
};

// One unit with two prisms side by side, each 0.5 wide, at x -0.25 and 0.25. The three faces of
// each prism have their own materials, Outdoor0 to Outdoor2, which Face looks up by name; the cap,
// the structure and the lamp are there for the night test.
const char* const kBillboard = R"({
  "name": "Outdoor",
  "components": [{"type": "Outdoor"}],
  "children": [{
    "name": "Placa",
    "components": [{"type": "MeshFilter", "shape": "box"},
                   {"type": "MeshRenderer", "materials": [{"name": "Estrutura"}, {"name": "Lampada"}]}],
    "children": [
      {"name": "Lamina1", "position": [-0.25, 0, 0], "components": [
        {"type": "MeshFilter", "shape": "prism", "size": [0.5, 2, 0.5]},
        {"type": "MeshRenderer", "materials": [{"name": "Outdoor0", "picture": "pictures/Outdoor.png"},
          {"name": "Outdoor1", "picture": "pictures/Outdoor.png"},
          {"name": "Outdoor2", "picture": "pictures/Outdoor.png"}, {"name": "Tampa"}]}]},
      {"name": "Lamina2", "position": [0.25, 0, 0], "components": [
        {"type": "MeshFilter", "shape": "prism", "size": [0.5, 2, 0.5]},
        {"type": "MeshRenderer", "materials": [{"name": "Outdoor0", "picture": "pictures/Outdoor.png"},
          {"name": "Outdoor1", "picture": "pictures/Outdoor.png"},
          {"name": "Outdoor2", "picture": "pictures/Outdoor.png"}, {"name": "Tampa"}]}]}
    ]}]
})";

class Billboards : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetQuiet(true);
        RegisterAllComponents();
        fs::create_directories(assetDir.Path() / "pictures");
        // Written before the harness is made on this folder, so the template's picture can be
        // loaded. Its texture is named "Outdoor", without the extension, while downloaded pictures
        // keep theirs, as in "p0.png".
        std::ofstream(assetDir.Path() / "pictures" / "Outdoor.png", std::ios::binary) << Png(4, 4, 10);
        h = std::make_unique<test::Harness>(assetDir.Str());
        h->assets.AddTemplate(kBillboard);
        DataDir::Set(dataDir.Str());
        WebLimits limits;
        // Ends a download that gets no answer after 5 s; the stalled-server test keeps its own
        // waits below this.
        limits.totalTimeoutMs = 5000;
        client = std::make_unique<WebClient>(limits);
        WebClient::SetCurrent(client.get());
        Settings::Current().catalogueUrl = server->Url("/OutdoorDatabase");
        Outdoor::outdoorDatabase = {};
        Atmosphere::night = false;
    }
    void TearDown() override {
        // The world goes first, so the billboards are destroyed while the web client they use is
        // still current. The check covers a SetUp that failed before the harness was made.
        if (h) h->world.DestroyAll();
        WebClient::SetCurrent(nullptr);
        Settings::Current() = Settings{};
        Outdoor::outdoorDatabase = {};
        Atmosphere::night = false;
        log::SetQuiet(false);
    }

    // A billboard as the world loader places it, started.
    Outdoor* Place() {
        GameObject* go = h->world.Instantiate("Outdoor");
        // A frame of zero length runs the start code without moving the turn timer, so each test
        // counts its 10 s from zero.
        h->world.Step(0);
        return go->GetComponent<Outdoor>();
    }
    void Remove(Outdoor* o) {
        h->world.Destroy(o->gameObject);
        h->world.Step(0);
    }
    // Frames without game time until `done` holds (downloads and picture work run in real time).
    template <class F>
    bool Settle(F done, double seconds = 5) {
        // The limit is in real time while the frames have no length, so a slow download never
        // brings a turn nearer. A condition that is always false turns this into a plain pause,
        // used before checking that something did not happen.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            h->world.Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Game time in frames of 1/50 s, waiting for picture work between frames where it runs.
    void Play(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 14.1 s is 705 frames, and a product just below
        // 705 would otherwise be cut to 704.
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) h->world.Step(0.02f);
    }
    // The name of the picture on face k of prism `prism` (0 or 1) of the unit; "" for none.
    std::string Face(int k, int prism = 0) {
        // Instantiate adds "(Clone)" to the object's name, and GetMaterials gives the renderer's
        // own copies, marked "(Instance)". The search goes by name alone, so a test must remove
        // one billboard before it places the next.
        GameObject* root = GameObject::Find("Outdoor(Clone)");
        if (!root) return "<no billboard>";
        Transform* p = root->transform.Find(prism == 0 ? "Placa/Lamina1" : "Placa/Lamina2");
        for (Material* m : p->gameObject->GetComponent<MeshRenderer>()->GetMaterials())
            if (m->name == "Outdoor" + std::to_string(k) + " (Instance)")
                return m->mainTexture ? m->mainTexture->name : "";
        return "<no face " + std::to_string(k) + ">";
    }
    bool FaceIsDefault(Outdoor* o, int k) {
        GameObject* root = GameObject::Find("Outdoor(Clone)");
        Transform* p = root->transform.Find("Placa/Lamina1");
        for (Material* m : p->gameObject->GetComponent<MeshRenderer>()->GetMaterials())
            if (m->name == "Outdoor" + std::to_string(k) + " (Instance)") return m->mainTexture == o->defaultImage;
        return false;
    }
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        // With the error code a missing cache folder gives an empty list instead of an exception.
        // The names are sorted because a directory is read in no fixed order.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dataDir.Path() / "Cache", ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string CacheFile(const std::string& name) const {
        std::ifstream in(dataDir.Path() / "Cache" / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void GoOffline() {
        // Picture addresses in a cached catalogue still name the old server's port, so destroying
        // the server makes those fail as well as the catalogue.
        server.reset();
        Settings::Current().catalogueUrl = "http://127.0.0.1:1/OutdoorDatabase";
    }

    // Members are destroyed in reverse order: the client, the harness, the server and last the
    // folders, so the folders outlast everything that may still write to them.
    test::TempDir assetDir, dataDir;
    std::unique_ptr<PictureServer> server = std::make_unique<PictureServer>();
    std::unique_ptr<test::Harness> h;
    std::unique_ptr<WebClient> client;
};

TEST_F(Billboards, OfflineOnTheFirstStartTheBillboardStaysStillWithItsTemplatePictures) {
    GoOffline();
    Place();
    GameObject* root = GameObject::Find("Outdoor(Clone)");
    // With neither a catalogue nor a cached copy the component removes itself. The object is
    // therefore looked up beforehand, and the pointer returned by Place is not used.
    ASSERT_TRUE(Settle([&] { return root->GetComponent<Outdoor>() == nullptr; }));
    // Longer than the 10 s wait and the 4 s turn together, so a turn would have shown.
    Play(15);
    EXPECT_EQ(Face(0), "Outdoor");
    EXPECT_EQ(Face(1), "Outdoor");
    EXPECT_EQ(Face(2), "Outdoor");
    EXPECT_TRUE(root->transform.Find("Placa/Lamina1")->LocalRotation() == math::Identity()) << "nothing turns";
}

// The first turn, 10 s after the catalogue came, brings face 1 with picture 0 into view; face 0
// keeps the template picture until the second turn has ended and then takes the third picture.
TEST_F(Billboards, TurnsEveryTenSecondsAndLoadsTheHiddenFaceNext) {
    server->Catalogue({server->Url("/p0.png"), server->Url("/p1.png"), server->Url("/p2.png")});
    for (int i = 0; i < 3; ++i) server->Set("/p" + std::to_string(i) + ".png", {Png(8, 4, static_cast<uint8_t>(i))});
    Outdoor* o = Place();
    ASSERT_TRUE(Settle([&] { return Face(1) == "p0.png"; }));
    EXPECT_TRUE(o->Turning());
    EXPECT_EQ(Face(1, 1), "p0.png") << "every prism shares the picture";
    EXPECT_EQ(Face(0), "Outdoor");
    EXPECT_EQ(server->Hits("/p1.png"), 0) << "one picture just before it is needed";

    // Stops just short of 10 s; the 0.2 s that follow cross it, so the start of the turn is pinned
    // down to within that span.
    Play(9.9);
    EXPECT_FALSE(o->rotate);
    Play(0.2);
    EXPECT_TRUE(o->rotate);
    Play(4.1);  // the 4-second turn and the frame that completes it
    EXPECT_FALSE(o->rotate);
    EXPECT_EQ(o->currentRotate, 1);
    EXPECT_EQ(o->currentImage, 1);
    const Quat at = o->transform->Find("Placa/Lamina2")->LocalRotation();
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(at, math::Euler(0, 120, 0))), 1.0f, 1e-5f) << "ends exactly a third further";
    ASSERT_TRUE(Settle([&] { return Face(2) == "p1.png"; }));
    EXPECT_EQ(Face(0), "Outdoor");

    // Turns start every 10 s, counted from start to start. This runs from 14.2 s to 24.2 s, past
    // the second turn, which lasts from 20 s to 24 s.
    Play(10);
    EXPECT_EQ(o->currentRotate, 2);
    ASSERT_TRUE(Settle([&] { return Face(0) == "p2.png"; }));
    Play(10);  // the third turn wraps to the first picture, now on face 1 again
    // Faces and pictures both wrap after three: face 0 with p2 is now in view, and face 1 is the
    // hidden one to load next, with picture 0.
    EXPECT_EQ(o->currentRotate, 0);
    EXPECT_EQ(o->currentImage, 0);
    ASSERT_TRUE(Settle([&] { return Face(1) == "p0.png"; }));
    EXPECT_NEAR(std::abs(glm::dot(o->transform->Find("Placa/Lamina1")->LocalRotation(), math::Identity())), 1.0f,
                1e-5f);
    EXPECT_EQ(server->Hits("/p0.png"), 1) << "a cached picture is never downloaded again";
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"OutdoorDatabase", "p0.png", "p1.png", "p2.png"}));
    EXPECT_EQ(Face(0), "p2.png");
    EXPECT_TRUE(FaceIsDefault(o, 1) == false);
}

TEST_F(Billboards, OfflineAfterAGoodStartTheCacheKeepsThemTurning) {
    server->Catalogue({server->Url("/a.png"), server->Url("/b.png")});
    server->Set("/a.png", {Png(8, 4, 1)});
    server->Set("/b.png", {Png(8, 4, 2)});
    // The first run ends as soon as its first picture shows. The second picture is loaded only
    // after a turn has ended, so b.png never reaches the cache.
    Remove([&] {
        Outdoor* o = Place();
        EXPECT_TRUE(Settle([&] { return Face(1) == "a.png"; }));
        return o;
    }());
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"OutdoorDatabase", "a.png"}));

    GoOffline();
    Outdoor::outdoorDatabase = {};  // a new run of the program
    Outdoor* o = Place();
    ASSERT_TRUE(Settle([&] { return Face(1) == "a.png"; })) << "the cached catalogue and picture";
    Play(14.1);
    // The turn has ended at 14 s and entry 1 is due, but it is neither cached nor reachable, so
    // the hidden face takes the default picture and the turning goes on.
    ASSERT_TRUE(Settle([&] { return FaceIsDefault(o, 2) && o->currentImage == 1; }));
    EXPECT_TRUE(o->Turning());
    EXPECT_EQ(Outdoor::outdoorDatabase.images.size(), 2u);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"OutdoorDatabase", "a.png"})) << "nothing stored for b";
}

TEST_F(Billboards, OneEntryShowsTheSamePictureEveryTurnFromTheCache) {
    server->Catalogue({server->Url("/only.png")});
    server->Set("/only.png", {Png(8, 4, 7)});
    Outdoor* o = Place();
    ASSERT_TRUE(Settle([&] { return Face(1) == "only.png"; }));
    for (int turn = 0; turn < 3; ++turn) {
        Play(10);
        // The face after the one in view, wrapping from 2 to 0. After 10, 20 and 30 s faces 0, 1
        // and 2 are in view, so the hidden ones are 1, 2 and 0.
        const int hidden = o->currentRotate + 1 == 3 ? 0 : o->currentRotate + 1;
        ASSERT_TRUE(Settle([&] { return Face(hidden) == "only.png"; })) << "turn " << turn;
        // With a single entry the next index wraps straight back to 0.
        EXPECT_EQ(o->currentImage, 0);
    }
    EXPECT_EQ(server->Hits("/only.png"), 1);
}

TEST_F(Billboards, JpegNamesKeepTheirNameButHoldPngAndDecode) {
    server->Catalogue({server->Url("/photo.jpg")});
    server->Set("/photo.jpg", {Jpeg(16, 8)});
    Outdoor* o = Place();
    ASSERT_TRUE(Settle([&] { return Face(1) == "photo.jpg"; }));
    const std::string stored = CacheFile("photo.jpg");
    ASSERT_GE(stored.size(), 8u);
    // A PNG file starts with one non-text byte followed by these three letters, so this shows that
    // the JPEG was encoded anew before it was stored.
    EXPECT_EQ(stored.substr(1, 3), "PNG");
    Remove(o);

    GoOffline();
    Outdoor::outdoorDatabase = {};
    Place();
    ASSERT_TRUE(Settle([&] { return Face(1) == "photo.jpg"; })) << "read back from the cache";
    GameObject* root = GameObject::Find("Outdoor(Clone)");
    // Material 1 belongs to face 1, the first to get a picture; its size must match the 16 x 8
    // JPEG that was served.
    Material* face = root->transform.Find("Placa/Lamina1")->gameObject->GetComponent<MeshRenderer>()->GetMaterials()[1];
    EXPECT_EQ(face->mainTexture->Width(), 16);
    EXPECT_EQ(face->mainTexture->Height(), 8);
}

// A picture that cannot be used shows the default picture and leaves nothing in the cache; when
// the entry is due again it is downloaded again.
TEST_F(Billboards, BrokenAndOversizedPicturesShowTheDefaultAndAreNotStored) {
    // Each entry fails in its own way: no picture at all, a PNG cut off after 60 bytes, a valid
    // PNG that is too wide, a body one byte over the size limit, and an error status.
    const struct {
        const char* name;
        PictureServer::Route route;
    } cases[] = {
        {"/broken.png", {"this is not a picture"}},
        {"/truncated.png", {Png(64, 64, 3).substr(0, 60)}},
        {"/wide.png", {Png(2049, 2, 3)}},
        {"/huge.png", {std::string(static_cast<size_t>(outdoor::kMaxPictureBytes) + 1, 'x')}},
        {"/gone.png", {"", 404}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outdoor::outdoorDatabase = {};
        server->Catalogue({server->Url(c.name)});
        server->Set(c.name, c.route);
        Outdoor* o = Place();
        ASSERT_TRUE(Settle([&] { return server->Hits(c.name) == 1 && o->Turning(); }));
        ASSERT_TRUE(Settle([&] { return Face(1) == "Outdoor"; }));
        Play(14.1);
        // With one entry the next hidden face wants the same picture. Nothing was cached, so the
        // end of the turn brings a second request.
        ASSERT_TRUE(Settle([&] { return server->Hits(c.name) == 2; })) << "fetched again when due again";
        // Gives a late write time to reach the disk before the cache is listed.
        Settle([&] { return false; }, 0.05);
        EXPECT_TRUE(FaceIsDefault(o, 2));
        EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"OutdoorDatabase"}));
        Remove(o);
    }
}

// Names taken from addresses that could reach outside the cache, clash with its own files or
// make no file name at all: the face shows the default picture, nothing is fetched or written.
TEST_F(Billboards, UnsafePictureNamesAreNeverFetchedNorWritten) {
    const std::string cases[] = {
        server->Url("/"),
        server->Url("/."),
        server->Url("/.."),
        server->Url("/a\\\\b.png"),  // a backslash, escaped once for JSON
        server->Url("/a\\u0001b.png"),
        server->Url("/a\\u007fb.png"),
        server->Url("/OutdoorDatabase"),
        server->Url("/OutdoorDatabase.tmp"),
        server->Url("/" + std::string(outdoor::kMaxFileNameLength + 1, 'n')),
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry);
        Outdoor::outdoorDatabase = {};
        // The unsafe entry comes first and is due on face 1; the good one follows on face 2 after
        // the turn, which shows that a refused entry does not stop the sequence.
        server->Catalogue({entry, server->Url("/fine.png")});
        server->Set("/fine.png", {Png(8, 4, 9)});
        const int before = server->Hits("/OutdoorDatabase");
        Outdoor* o = Place();
        // From the second case on, the catalogue cached by the case before can start the turning
        // at once, so the request count is needed to know that the new catalogue was asked for.
        // The server lives through all cases, hence the count taken beforehand.
        ASSERT_TRUE(Settle([&] { return o->Turning() && server->Hits("/OutdoorDatabase") == before + 1; }));
        Settle([&] { return false; }, 0.05);
        EXPECT_TRUE(FaceIsDefault(o, 1));
        Play(14.1);
        ASSERT_TRUE(Settle([&] { return Face(2) == "fine.png"; })) << "the next entry goes on as usual";
        EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"OutdoorDatabase", "fine.png"}));
        // Unknown paths are counted too, so an attempt to fetch the unsafe name would show up as a
        // third path.
        EXPECT_EQ(server->PathsAsked(), 2u) << "only the catalogue and fine.png were asked for";
        Remove(o);
    }
}

TEST(BillboardNames, TheCacheNameRule) {
    EXPECT_TRUE(outdoor::IsSafeCacheName("Centro.png", "OutdoorDatabase"));
    EXPECT_TRUE(outdoor::IsSafeCacheName("pic.jpg?v=2", "OutdoorDatabase"));
    // Two leading dots are allowed as long as they are not the whole name, and a query stays part
    // of the name. The length limit is inclusive.
    EXPECT_TRUE(outdoor::IsSafeCacheName("..png", "OutdoorDatabase"));
    EXPECT_TRUE(outdoor::IsSafeCacheName(std::string(outdoor::kMaxFileNameLength, 'a'), "OutdoorDatabase"));
    EXPECT_FALSE(outdoor::IsSafeCacheName("", "OutdoorDatabase"));
    EXPECT_FALSE(outdoor::IsSafeCacheName("a\nb", "OutdoorDatabase"));
    // A bare name is resolved against the catalogue's own folder, by replacing the last part of
    // its address; an entry with a scheme of its own is kept as it is.
    EXPECT_EQ(outdoor::ResolveEntry("Centro.png", "file:///g/billboards/OutdoorDatabase"),
              "file:///g/billboards/Centro.png");
    EXPECT_EQ(outdoor::ResolveEntry("https://x.org/a.png", "file:///g/OutdoorDatabase"), "https://x.org/a.png");
}

TEST_F(Billboards, AnEmptyOrUnreadableCatalogueTurnsNothing) {
    // In order: an empty list, a string where a list belongs, a number too large for a double,
    // text that is not JSON, and a list without a single string.
    const std::string cases[] = {R"({"images": []})", R"({"images": "p.png"})", R"({"images": [1e999]})", "not json",
                                 R"({"images": [null, 3]})"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        Outdoor::outdoorDatabase = {};
        server->Set("/OutdoorDatabase", {text});
        const int before = server->Hits("/OutdoorDatabase");
        Outdoor* o = Place();
        ASSERT_TRUE(Settle([&] { return server->Hits("/OutdoorDatabase") == before + 1; }));
        Settle([&] { return false; }, 0.05);
        Play(15);
        // Here the catalogue server did answer, and the component stays in place without turning;
        // on a first start offline it removes itself.
        ASSERT_TRUE(o->IsAlive());
        EXPECT_FALSE(o->Turning());
        EXPECT_FALSE(o->rotate);
        EXPECT_EQ(Face(0), "Outdoor");
        EXPECT_EQ(Face(1), "Outdoor");
        EXPECT_EQ(Face(2), "Outdoor");
        Remove(o);
    }
}

// A catalogue server that answers nothing: the cached catalogue turns the billboards at once and
// their cached pictures show, while the download waits; when it gives up, nothing changes.
TEST_F(Billboards, AStalledCatalogueServerDoesNotDelayTheCachedPictures) {
    server->Catalogue({server->Url("/a.png"), server->Url("/b.png")});
    server->Set("/a.png", {Png(8, 4, 1)});
    server->Set("/b.png", {Png(8, 4, 2)});
    // The first run goes through one whole turn so that the catalogue and both pictures are in the
    // cache.
    Remove([&] {
        Outdoor* o = Place();
        EXPECT_TRUE(Settle([&] { return Face(1) == "a.png"; }));
        Play(14.1);
        EXPECT_TRUE(Settle([&] { return Face(2) == "b.png"; }));
        return o;
    }());

    Outdoor::outdoorDatabase = {};
    auto stalled = server->RouteAt("/OutdoorDatabase");
    // Only the flag changes; the route keeps its body and status.
    stalled.stall = true;
    server->Set("/OutdoorDatabase", stalled);
    Outdoor* o = Place();
    // Checked after the single frame in Place, so the catalogue can only have come from the disk.
    EXPECT_TRUE(o->Turning()) << "turning from the cached catalogue before the download ends";
    // The limit of 1 s is shorter than the client's 5 s, so the picture cannot be owed to the
    // download giving up.
    ASSERT_TRUE(Settle([&] { return Face(1) == "a.png"; }, 1));
    Play(14.1);
    ASSERT_TRUE(Settle([&] { return Face(2) == "b.png"; }, 1));
    // The counts run on from the first run, where each picture was fetched once; a total of 2
    // means the second run fetched neither.
    EXPECT_EQ(server->Hits("/a.png") + server->Hits("/b.png"), 2) << "both from the cache";
    server.reset();  // the stalled download ends with an error
    Settle([&] { return false; }, 0.1);
    EXPECT_TRUE(o->Turning());
}

// A fresh catalogue that arrives after the cached one started takes over from the next picture.
TEST_F(Billboards, AFreshCatalogueTakesOverFromTheCachedOne) {
    server->Catalogue({server->Url("/old.png")});
    server->Set("/old.png", {Png(8, 4, 1)});
    server->Set("/new.png", {Png(8, 4, 2)});
    Remove([&] {
        Outdoor* o = Place();
        EXPECT_TRUE(Settle([&] { return Face(1) == "old.png"; }));
        return o;
    }());
    Outdoor::outdoorDatabase = {};
    server->Catalogue({server->Url("/new.png")});
    Outdoor* o = Place();
    // The cached catalogue may put old.png on face 1 first. No game time passes while waiting, so
    // that face is still the hidden one and the fresh catalogue's first picture can replace it.
    ASSERT_TRUE(Settle([&] { return Face(1) == "new.png"; }));
    // The fresh list replaces the cached one as a whole; the two are not merged.
    EXPECT_EQ(Outdoor::outdoorDatabase.images, std::vector<std::string>{server->Url("/new.png")});
    EXPECT_TRUE(o->Turning());
}

TEST_F(Billboards, ThePrismsOfAUnitShareThePictureInSlicesAndShineAtNight) {
    // Set before the billboard starts, because the glow of its materials is checked without any
    // refresh in between.
    Atmosphere::night = true;
    GoOffline();
    Place();  // it removes itself soon (offline), having prepared its prisms
    GameObject* root = GameObject::Find("Outdoor(Clone)");
    auto uRange = [&](const char* path, int face) {
        auto mesh = root->transform.Find(path)->gameObject->GetComponent<MeshFilter>()->GetMesh();
        const SubMesh& sub = mesh->subMeshes[static_cast<size_t>(face)];
        // Starting from the reversed range 1 to 0, texture coordinates within 0 to 1 narrow it to
        // the part of the picture this face shows. The face number is also the submesh number.
        float lo = 1, hi = 0;
        for (uint32_t k = sub.firstIndex; k < sub.firstIndex + sub.indexCount; ++k) {
            lo = std::min(lo, mesh->vertices[mesh->indices[k]].uv.x);
            hi = std::max(hi, mesh->vertices[mesh->indices[k]].uv.x);
        }
        return std::pair(lo, hi);
    };
    for (int face = 0; face < 3; ++face) {
        // Two prisms share the picture's width equally: the left one shows u from 0 to 0.5 and the
        // right one from 0.5 to 1, on all three faces.
        EXPECT_EQ(uRange("Placa/Lamina1", face), std::pair(0.0f, 0.5f));
        EXPECT_EQ(uRange("Placa/Lamina2", face), std::pair(0.5f, 1.0f));
    }
    auto* unit = root->transform.Find("Placa")->gameObject->GetComponent<MeshRenderer>();
    EXPECT_FALSE(unit->GetMaterials()[0]->unlit) << "the structure takes the light as it is";
    EXPECT_TRUE(unit->GetMaterials()[1]->unlit) << "the lamps glow";
    // The three picture faces of a prism glow at night, while its cap takes the light like the
    // structure.
    for (Material* m : root->transform.Find("Placa/Lamina1")->gameObject->GetComponent<MeshRenderer>()->GetMaterials())
        EXPECT_EQ(m->unlit, m->name != "Tampa (Instance)") << m->name;
}

}  // namespace
}  // namespace kal
