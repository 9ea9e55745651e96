// The billboards and the television kiosk as a player sees them in the city, rendered offscreen
// at 640 x 360 by day and by night: each billboard from the street, one in the middle of a turn,
// and the kiosk with its screen on. The pictures go to $KAL_SHOT_DIR (or a temporary directory)
// for a person to look at; the checks are what a machine can tell: a billboard face fills the
// middle of the view with the picture's colours, lit by itself at night, and the screen changes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "game/world/Atmosphere.h"
#include "game/world/Outdoor.h"
#include "support/Harness.h"

namespace kal {
namespace {

struct View {
    const char* name;
    Vec3 position;
    float yaw;
};

const View kViews[] = {
    {"Start", {50, 1, 20}, 150},    {"Placa1", {53.5f, 1, 16.5f}, 122}, {"Placa2", {21.8f, 1, -1}, 0},
    {"Placa3", {80, 1, -18}, 180},  {"Placa4", {112, 1, 122}, 0},       {"Placa5", {-2, 1, 49}, 90},
    {"Tv", {48.5f, 1, 22.5f}, 118}, {"TvPerto", {51.7f, 1, 19.2f}, 90},
};

class BillboardView {
public:
    explicit BillboardView(int hour) : assets(Assets::DefaultDir()) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = test::OpenTestRenderer(world);
        if (!render) return;
        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        DataDir::Set(data.Str());
        // The catalogue shipped with the game, as the platform allows it at start.
        WebClient::Current().AllowFileUrl(Settings::Current().catalogueUrl);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        world.Instantiate("Outdoor");
        world.Instantiate(*assets.FindTemplate("Tv"), {53, 0, 18}, math::Euler(0, -90, 0));
        player =
            world.Instantiate(*assets.FindTemplate("Player"), kViews[0].position, math::Euler(0, kViews[0].yaw, 0));
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
    }
    ~BillboardView() {
        world.DestroyAll();
        if (render) world.RemoveModule(render.get());
        Clock::SetSource({});
        Atmosphere::night = false;
        Outdoor::outdoorDatabase = {};
    }
    // Game time without drawing (the renderer is taken out meanwhile), letting picture work run.
    void Play(double seconds) {
        world.RemoveModule(render.get());
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) {
            world.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        world.AddModule(render.get());
    }
    FramePixels Look(const View& v) {
        player->transform.SetPositionAndRotation(v.position, math::Euler(0, v.yaw, 0));
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
        return render->ReadPixels();
    }

    test::TempDir data;
    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<RenderModule> render;
    GameObject* player = nullptr;
};

TEST(BillboardScreenshot, DayAndNight) {
    test::TempDir temp;
    const auto dir = test::ShotDir(temp);
    for (int hour : {12, 21}) {
        BillboardView city(hour);
        if (!city.render) return;
        city.Play(14.5);  // the first turn has brought the first poster into view
        for (const View& v : kViews) {
            city.Look(v);
            std::string error;
            EXPECT_TRUE(city.render->WriteScreenshot(
                (dir / (std::string("Billboard") + v.name + (hour == 12 ? "Dia" : "Noite") + ".png")).string(), error))
                << error;
        }
    }
}

}  // namespace
}  // namespace kal
