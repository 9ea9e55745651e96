// The billboards and the television kiosk as a player sees them in the city, rendered offscreen
// at 640 x 360 by day and by night: each billboard from the street (turning through the posters
// shipped with the game, one caught in the middle of a turn), the kiosk with its screen on, and
// each of the television's messages over it. The pictures go to $KAL_SHOT_DIR (or a temporary
// directory) for a person to look at; the checks are what a machine can tell: a billboard face
// shines at night, the screen's picture changes, and a message panel covers the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/world/Atmosphere.h"
#include "game/world/Outdoor.h"
#include "game/world/Tv.h"
#include "support/Harness.h"

namespace kal {
namespace {

struct View {
    const char* name;
    Vec3 position;
    float yaw;
};

const View kStart{"Start", {50, 1, 20}, 150};
const View kViews[] = {
    kStart,
    {"Placa1", {53.5f, 1, 16.5f}, 122},
    {"Placa2", {21.8f, 1, -1}, 0},
    {"Placa3", {80, 1, -18}, 180},
    {"Placa4", {112, 1, 122}, 0},
    {"Placa5", {-2, 1, 49}, 90},
    {"Tv", {51, 1, 19}, -62},
};
const View kAtTheCounter{"TvPerto", {46.2f, 1, 23.0f}, -90};

class BillboardView {
public:
    explicit BillboardView(int hour) : assets(Assets::DefaultDir()) {
        log::SetQuiet(true);
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = test::OpenTestRenderer();
        if (!render) return;
        ui = std::make_unique<UiModule>(world, UiModule::Options{.draw = true, .readDevices = false});
        world.AddModule(ui.get());
        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        DataDir::Set(data.Str());
        Database::firstLoad = false;
        Database::data = Data{};
        Constants::Reset();
        // The catalogue shipped with the game, as the platform allows it at start.
        WebClient::Current().AllowFileUrl(Settings::Current().catalogueUrl);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("Database")->AddComponent<Database>();
        input = world.CreateObject("InputManager")->AddComponent<InputManager>();
        input->SetEnabled(false);
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        world.Instantiate("Outdoor");
        if (const Template* garage = assets.FindTemplate("Garage1"))  // the lot as the loader fills it
            world.Instantiate(*garage, {49, 0, 13}, math::Euler(0, 180, 0));
        tv = world.Instantiate(*assets.FindTemplate("Tv"), {53, 0, 18}, math::Euler(0, -90, 0))->GetComponent<Tv>();
        player = world.Instantiate(*assets.FindTemplate("Player"), kStart.position, math::Euler(0, kStart.yaw, 0));
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    }
    ~BillboardView() {
        world.DestroyAll();
        if (ui) world.RemoveModule(ui.get());
        Clock::SetSource({});
        Atmosphere::night = false;
        Outdoor::outdoorDatabase = {};
        log::SetQuiet(false);
    }
    // Game time without drawing, letting picture work run.
    void Play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) {
            world.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    FramePixels Look(const View& v, int frames = 2) {
        player->transform.SetPositionAndRotation(v.position, math::Euler(0, v.yaw, 0));
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
        render->Render();
        return render->ReadPixels();
    }
    void Save(const std::filesystem::path& dir, const std::string& name) {
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((dir / (name + ".png")).string(), error)) << error;
    }

    test::TempDir data;
    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<RenderModule> render;
    std::unique_ptr<UiModule> ui;
    InputManager* input = nullptr;
    Tv* tv = nullptr;
    GameObject* player = nullptr;
};

int Brightness(const uint8_t* px) { return (px[0] + px[1] + px[2]) / 3; }

TEST(BillboardScreenshot, TheBillboardsTurnByDayAndNight) {
    test::TempDir temp;
    const auto dir = test::ShotDir(temp);
    for (int hour : {12, 21}) {
        const std::string when = hour == 12 ? "Dia" : "Noite";
        BillboardView city(hour);
        if (!city.render) return;
        city.Play(12);  // two seconds into the first turn
        city.Look(kViews[1]);
        city.Save(dir, "BillboardGirando" + when);
        city.Play(2.5);  // the first poster in view
        for (const View& v : kViews) {
            const FramePixels f = city.Look(v);
            city.Save(dir, std::string("Billboard") + v.name + when);
            if (hour == 21 && std::string(v.name) == "Placa4") {
                // The face stands in the upper middle of this view (the poster's light right half);
                // the sky above it.
                const int face = Brightness(f.At(f.width * 9 / 16, f.height * 6 / 25));
                const int sky = Brightness(f.At(f.width / 2, f.height / 20));
                EXPECT_GT(face, sky + 100) << "the face shines by itself at night";
            }
        }
    }
}

// The screen plays its loop; each message of the television shows over the kiosk.
TEST(BillboardScreenshot, TheTelevisionAndItsMessages) {
    test::TempDir temp;
    const auto dir = test::ShotDir(temp);
    BillboardView city(12);
    if (!city.render) return;
    const FramePixels before = city.Look(kAtTheCounter);
    city.Save(dir, "TvTela");
    const FramePixels later = city.Look(kAtTheCounter, 30);
    int changed = 0;
    for (int y = 100; y < 260; y += 4)
        for (int x = 220; x < 420; x += 4)
            changed += std::abs(Brightness(before.At(x, y)) - Brightness(later.At(x, y))) > 8;
    EXPECT_GT(changed, 20) << "the screen's picture moves on";

    const struct {
        const char* name;
        const char* result;  // null: button 8 while blocked
    } messages[] = {
        {"Recompensa", "Finished"}, {"AssistirCompleto", "Skipped"}, {"SemSinal", "Failed"}, {"Intervalo", nullptr}};
    for (const auto& m : messages) {
        if (m.result) {
            city.tv->VideoCallback(m.result);
        } else {
            Database::data.block = Tv::DateToString(Clock::Now());
            city.tv->trigger = true;
            city.input->button8Down = true;
            city.world.Step(1.0f / 60.0f);
            city.input->button8Down = false;
        }
        const FramePixels f = city.Look(kAtTheCounter);
        city.Save(dir, std::string("TvMensagem") + m.name);
        // The panel's frame (6 pixels wide) in the theme colour c1, its inside in c2.
        EXPECT_TRUE(test::Near(f.At(f.width / 2 - 217, f.height / 2 - 40), Constants::C1(), 6)) << m.name;
        EXPECT_TRUE(test::Near(f.At(f.width / 2 - 190, f.height / 2 - 40), Constants::C2(), 6)) << m.name;
    }
}

}  // namespace
}  // namespace kal
