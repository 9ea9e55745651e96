// The city as a player sees it, rendered offscreen at 640 x 360: by day and by night from the
// player's eyes at the start point, in the square (with the Christmas decoration), before the
// vehicle shop and at the door of a shop one can walk into. The pictures are
// written to $KAL_SHOT_DIR (or a temporary directory) for a person to look at; the test checks
// what can be checked by machine: the sky shows the background of the time of day, and the city
// covers the lower part of the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/world/Atmosphere.h"
#include "support/Harness.h"

namespace kal {
namespace {

struct View {
    const char* name;
    Vec3 position;
    float yaw;
    bool seesSky;
};

const View kViews[] = {
    {"Start", {50, 1, 20}, 150, true},
    {"Praca", {17.5f, 1.15f, 14}, 0, true},
    {"Loja", {71, 1, -28}, 180, true},
    {"Farmacia", {21.5f, 1, 4}, 170, false},
};

class CityView {
public:
    explicit CityView(int hour) : assets(Assets::DefaultDir()) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = test::OpenTestRenderer();
        opened = render != nullptr;
        if (!opened) return;
        // In December, with the Christmas decoration in the square.
        Clock::SetSource([hour] { return LocalTime{2026, 12, 20, hour, 0, 0}; });

        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        world.Instantiate("Christmas");
        player =
            world.Instantiate(*assets.FindTemplate("Player"), kViews[0].position, math::Euler(0, kViews[0].yaw, 0));
        // The decoration switches its lights after its first second.
        for (int i = 0; i < 70; ++i) world.Step(1.0f / 60.0f);
    }
    ~CityView() {
        world.DestroyAll();
        Clock::SetSource({});
    }

    FramePixels Look(const View& v) {
        player->transform.SetPositionAndRotation(v.position, math::Euler(0, v.yaw, 0));
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
        render->Render();
        return render->ReadPixels();
    }

    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<RenderModule> render;
    GameObject* player = nullptr;
    bool opened = false;
};

using test::Near;
using test::ShotDir;

// The share of a pixel row that shows the sky colour.
float SkyShare(const FramePixels& frame, int row, const Color& sky) {
    int n = 0;
    for (int x = 0; x < frame.width; ++x) n += Near(frame.At(x, row), sky, 3);
    return static_cast<float>(n) / frame.width;
}

TEST(CityScreenshot, DayAndNightFromThePlayersEyes) {
    test::TempDir temp;
    const auto dir = ShotDir(temp);
    struct Case {
        int hour;
        const char* suffix;
        Color sky;
    } cases[] = {{12, "Dia", Atmosphere::kDay.background}, {21, "Noite", Atmosphere::kNight.background}};
    for (const Case& c : cases) {
        CityView city(c.hour);
        if (!city.opened) return;
        for (const View& v : kViews) {
            SCOPED_TRACE(std::string(v.name) + c.suffix);
            FramePixels frame = city.Look(v);
            ASSERT_GT(frame.width, 0);
            std::string error;
            EXPECT_TRUE(city.render->WriteScreenshot(
                (dir / (std::string("City") + v.name + c.suffix + ".png")).string(), error))
                << error;
            // Above the roofs the sky shows the camera background of the time of day; the bottom
            // row is street, never sky.
            if (v.seesSky) {
                EXPECT_GT(SkyShare(frame, 0, c.sky), 0.1f);
            }
            // (a dark kerb or a smoothed edge may come near the night sky's colour in places)
            EXPECT_LT(SkyShare(frame, frame.height - 1, c.sky), 0.1f);
        }
    }
}

}  // namespace
}  // namespace kal

namespace kal {
namespace {

// Inside the pharmacy by night, lit by the lamps the city hangs under its ceiling: the back wall
// facing them shows its colour, far brighter than under the night's ambient light alone.
TEST(CityScreenshot, AShopInsideByNightIsLitByItsLamp) {
    test::TempDir temp;
    const auto dir = ShotDir(temp);
    CityView city(21);
    if (!city.opened) return;
    std::vector<Light*> lamps;
    for (Light* l : city.world.FindObjectsOfType<Light>())
        if (l->type == LightType::Point && l->gameObject->name.rfind("LojaFarm", 0) == 0 &&
            l->gameObject->name.find("Lampada") != std::string::npos)
            lamps.push_back(l);
    ASSERT_FALSE(lamps.empty()) << "the pharmacy has lamps of its own";
    const View inside{"FarmaciaDentro", {22.5f, 1, -2.2f}, 180, false};
    auto brightness = [](const FramePixels& f) {
        float sum = 0;
        for (int y = f.height / 3; y < 2 * f.height / 3; ++y)
            for (int x = f.width / 3; x < 2 * f.width / 3; ++x) sum += f.At(x, y)[0] + f.At(x, y)[1] + f.At(x, y)[2];
        return sum / (3.0f * (f.width / 3) * (f.height / 3));
    };
    const FramePixels lit = city.Look(inside);
    ASSERT_GT(lit.width, 0);
    std::string error;
    EXPECT_TRUE(city.render->WriteScreenshot((dir / "CityFarmaciaDentroNoite.png").string(), error)) << error;
    for (Light* l : lamps) l->SetEnabled(false);
    const FramePixels dark = city.Look(inside);
    EXPECT_TRUE(city.render->WriteScreenshot((dir / "CityFarmaciaDentroNoiteSemLuz.png").string(), error)) << error;
    EXPECT_GT(brightness(lit), brightness(dark) * 2) << "the lamps light the walls facing them";
}

}  // namespace
}  // namespace kal
