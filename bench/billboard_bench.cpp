// The billboards' costs.
//
// - The headless game frame with the city loaded and the player walking, without the billboards,
//   with them at rest, and with every prism turning (the cost a turn adds to each frame).
// - A picture swap of a cached 512 x 512 PNG: reading and decoding the file (work that runs off
//   the frame thread), and the frame thread's part, which makes the texture, puts it on the faces
//   of every prism and draws the next frame, which uploads it (measured against the same frame
//   without a swap). Rendering needs SDL_VIDEODRIVER=offscreen.
//
// Sections: the headless frame · a picture swap · the rendered frame
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CityBench.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Picture.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/input/InputManager.h"
#include "game/world/Outdoor.h"
#include "game/world/OutdoorCache.h"

namespace kal {
namespace {

namespace fs = std::filesystem;

// ---- the headless frame ------------------------------------------------------------------------

enum class Billboards { None, AtRest, Turning };

void HeadlessFrame(benchmark::State& state, Billboards billboards) {
    log::SetQuiet(true);
    const auto dataDir = fs::temp_directory_path() / "kal_billboard_bench";
    fs::create_directories(dataDir);
    Options options;
    options.headless = true;
    options.dataDir = dataDir.string();
    Game game(options);
    std::string error;
    if (!game.Start(error) || !game.GetWorld().LoadSceneNow("System")) {
        state.SkipWithError(("the game did not start: " + error).c_str());
        return;
    }
    World& world = game.GetWorld();
    InputManager* input = bench::IdleInput(world);
    GameObject* player =
        world.Instantiate(*game.GetAssets().FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 150, 0));
    player->name = "Player";
    Outdoor* outdoor = nullptr;
    if (billboards != Billboards::None) outdoor = world.Instantiate("Outdoor")->GetComponent<Outdoor>();
    input->inputType = InputManager::kKeyboard;
    input->inputChanged = true;
    for (int i = 0; i < 120; ++i) game.Frame();
    input->axis2 = 1;
    input->axis3 = 0.15f;
    for (auto _ : state) {
        if (billboards == Billboards::Turning && outdoor) {
            // Always in the middle of a turn: never the frame that ends it and loads a picture.
            outdoor->rotate = true;
            if (outdoor->rotateTime >= 0.99f) outdoor->rotateTime = 0;
        }
        game.Frame();
    }
    game.GetWorld().DestroyAll();
    Outdoor::outdoorDatabase = {};
}

void BM_HeadlessFrameWithoutBillboards(benchmark::State& s) { HeadlessFrame(s, Billboards::None); }
void BM_HeadlessFrameBillboardsAtRest(benchmark::State& s) { HeadlessFrame(s, Billboards::AtRest); }
void BM_HeadlessFrameBillboardsTurning(benchmark::State& s) { HeadlessFrame(s, Billboards::Turning); }
BENCHMARK(BM_HeadlessFrameWithoutBillboards)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_HeadlessFrameBillboardsAtRest)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_HeadlessFrameBillboardsTurning)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The billboards' own frame work in a turn, alone: every prism of every unit turned, and the
// world poses they imply worked out (as the renderer or physics would read them).
void BM_BillboardTurnFrameWork(benchmark::State& state) {
    log::SetQuiet(true);
    RegisterAllComponents();
    World world;
    Assets assets{Assets::DefaultDir()};
    assets.LoadAll();
    world.SetAssets(&assets);
    // The catalogue shipped with the game, as the platform allows it at start: the billboards
    // keep their component (with no catalogue at all it would remove itself).
    WebClient::Current().AllowFileUrl(Settings::Current().catalogueUrl);
    Outdoor* outdoor = world.Instantiate("Outdoor")->GetComponent<Outdoor>();
    const Ref<Outdoor> alive(outdoor);
    world.Step(0);
    if (!alive) {
        state.SkipWithError("the billboards found no catalogue");
        return;
    }
    outdoor->StopAllCoroutines();
    outdoor->CancelInvoke();
    std::vector<Transform*> prisms;
    for (Transform* unit : outdoor->transform->Children())
        for (Transform* prism : unit->Children()) prisms.push_back(prism);
    Time::deltaTime = 1.0f / 60.0f;
    for (auto _ : state) {
        outdoor->rotate = true;
        if (outdoor->rotateTime >= 0.99f) outdoor->rotateTime = 0;
        outdoor->Update();
        for (Transform* p : prisms) benchmark::DoNotOptimize(p->Position());
    }
    state.counters["prisms"] = static_cast<double>(prisms.size());
    world.DestroyAll();
    Outdoor::outdoorDatabase = {};
}
BENCHMARK(BM_BillboardTurnFrameWork)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// ---- a picture swap ------------------------------------------------------------------------------

// A 512 x 512 poster-like picture (bands of colour with fine detail), as a cached PNG file.
std::string CachedPicture() {
    const fs::path file = fs::temp_directory_path() / "kal_billboard_bench_512.png";
    if (fs::exists(file)) return file.string();
    Picture p{512, 512, std::vector<uint8_t>(512 * 512 * 4)};
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 512 + x) * 4];
            px[0] = static_cast<uint8_t>(x < 200 ? 200 : (x * 7 + y * 3));
            px[1] = static_cast<uint8_t>((y / 32) * 16 + ((x ^ y) & 15));
            px[2] = static_cast<uint8_t>(255 - y / 2);
            px[3] = 255;
        }
    std::vector<uint8_t> png;
    std::string error;
    EncodePng(p, png, error);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return file.string();
}

// The work of the picture job: read the cached file and decode it (off the frame thread in play).
void BM_BillboardPictureDecodeOffTheFrame(benchmark::State& state) {
    const std::string file = CachedPicture();
    for (auto _ : state) {
        outdoor::PictureJob job = outdoor::PictureJob::LoadCached(file);
        while (!job.Done()) std::this_thread::yield();
        outdoor::PictureResult r = job.await_resume();
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.picture.rgba.data());
    }
}
BENCHMARK(BM_BillboardPictureDecodeOffTheFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The billboards alone before a camera, rendered at 640 x 360.
struct BillboardStage {
    World world;
    Assets assets{Assets::DefaultDir()};
    std::unique_ptr<RenderModule> render;
    Outdoor* outdoor = nullptr;
    fs::path data = fs::temp_directory_path() / "kal_billboard_bench_stage";

    bool Open(std::string& error) {
        log::SetQuiet(true);
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        if (!render->Open(error)) return false;
        world.AddModule(render.get());
        Screen::SetResolution(640, 360, false);
        fs::create_directories(data);
        DataDir::Set(data.string());
        WebClient::Current().AllowFileUrl(Settings::Current().catalogueUrl);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform.SetPositionAndRotation({53.5f, 1, 16.5f}, math::Euler(0, 122, 0));
        cam->AddComponent<Camera>();
        outdoor = world.Instantiate("Outdoor")->GetComponent<Outdoor>();
        const Ref<Outdoor> alive(outdoor);
        for (int i = 0; i < 5; ++i) world.Step(1.0f / 60.0f);
        if (!alive) {
            error = "the billboards found no catalogue";
            return false;
        }
        outdoor->StopAllCoroutines();
        outdoor->CancelInvoke();
        return true;
    }
    ~BillboardStage() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Outdoor::outdoorDatabase = {};
    }
};

// One frame with (`swap`) or without a new picture put on the faces. The decoded pixels are
// copied outside the timing, as the job hands them over by moving them.
void PictureSwap(benchmark::State& state, bool swap) {
    BillboardStage stage;
    std::string error;
    if (!stage.Open(error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    std::ifstream in(CachedPicture(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture decoded;
    if (!DecodePicture(bytes, decoded, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int k = 0;
    for (auto _ : state) {
        if (swap) {
            state.PauseTiming();
            std::vector<uint8_t> pixels = decoded.rgba;
            state.ResumeTiming();
            auto texture = std::make_shared<Texture>(decoded.width, decoded.height, std::move(pixels), "Cartaz.png");
            texture->repeat = false;
            k = (k + 1) % 3;
            stage.outdoor->SetFace(k, texture);
            // Every face in view: the new picture is drawn, and so uploaded, this frame.
            stage.outdoor->SetFace((k + 1) % 3, texture);
            stage.outdoor->SetFace((k + 2) % 3, texture);
        }
        stage.world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(stage.render->ReadPixels());
    }
}
void BM_BillboardFrameWithoutSwap(benchmark::State& s) { PictureSwap(s, false); }
void BM_BillboardFrameWithPictureSwap(benchmark::State& s) { PictureSwap(s, true); }
BENCHMARK(BM_BillboardFrameWithoutSwap)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BillboardFrameWithPictureSwap)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- the rendered frame ----------------------------------------------------------------------------

// The city from the start point, with or without the billboards and the kiosk:
// what they add to the rendered frame at 640 x 360 (day, the level-of-detail pass as in play).
void RenderedCity(benchmark::State& state, bool withBillboards, bool withTv) {
    log::SetQuiet(true);
    World world;
    Assets assets{Assets::DefaultDir()};
    RegisterAllComponents();
    assets.LoadAll();
    world.SetAssets(&assets);
    auto render = std::make_unique<RenderModule>(
        RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
    std::string error;
    if (!render->Open(error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    world.AddModule(render.get());
    Screen::SetResolution(640, 360, false);
    const fs::path data = fs::temp_directory_path() / "kal_billboard_bench_city";
    fs::create_directories(data);
    DataDir::Set(data.string());
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    world.Instantiate("City");
    if (withBillboards) world.Instantiate("Outdoor");
    if (withTv) world.Instantiate(*assets.FindTemplate("Tv"), {53, 0, 18}, math::Euler(0, -90, 0));
    const Vec3 eye{50, 1.8f, 20};
    for (GameObject* o : world.FindGameObjectsWithTag("LOD")) {
        const auto cut = o->name.find('_');
        const float threshold = cut == std::string::npos ? 100.0f : std::stof(o->name.substr(cut + 1));
        o->SetActive(glm::length(o->transform.Position() - eye) < threshold);
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
    // The start view, swinging a little either side, so every frame draws the same things.
    int frame = 0;
    for (auto _ : state) {
        const float yaw = 150 + 4.0f * std::sin(0.05f * static_cast<float>(frame++));
        cam->transform.SetPositionAndRotation(eye, math::Euler(0, yaw, 0));
        world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(render->ReadPixels());
    }
    state.counters["drawCalls"] = render->Stats().drawCalls;
    state.counters["triangles"] = render->Stats().triangles;
    world.DestroyAll();
    world.RemoveModule(render.get());
    Outdoor::outdoorDatabase = {};
}
void BM_RenderedCityWithoutBillboards(benchmark::State& s) { RenderedCity(s, false, false); }
void BM_RenderedCityWithBillboards(benchmark::State& s) { RenderedCity(s, true, false); }
void BM_RenderedCityWithBillboardsAndKiosk(benchmark::State& s) { RenderedCity(s, true, true); }
BENCHMARK(BM_RenderedCityWithoutBillboards)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedCityWithBillboards)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderedCityWithBillboardsAndKiosk)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
