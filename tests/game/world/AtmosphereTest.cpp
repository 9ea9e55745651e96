// The day and night sets: chosen by the hour at each refresh, applied to the ambient light, the
// main camera's background and the theme colours, and followed by the city's lights.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/save/Constants.h"
#include "game/world/Atmosphere.h"
#include "game/world/NightLights.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Runs the atmosphere on a faked local clock and checks what one refresh changes. RefreshAt
// replaces the clock's source and then calls Refresh, which picks the day or night set and writes
// it to static state (the night flag and the theme colours), to the active render settings and to
// the camera tagged as the main one. The last test adds NightLights components and checks that
// they agree with the chosen set whether they start before or after the refresh.
class AtmosphereWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents();
        GameObject* cam = h.world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        atmosphere = h.world.CreateObject("SystemManager")->AddComponent<Atmosphere>();
    }
    void TearDown() override {
        // The clock source, the theme colours and the night flag are static and outlive the
        // fixture, so each is put back here; a night left over would start the next test with the
        // wrong set.
        Clock::SetSource({});
        Constants::Reset();
        Atmosphere::night = false;
        h.world.DestroyAll();
    }
    void RefreshAt(int hour, int minute) {
        // The hour and minute are captured by value because the source stays installed, and may be
        // read again, after this function has returned.
        Clock::SetSource([=] { return LocalTime{2026, 3, 4, hour, minute, 0}; });
        atmosphere->Refresh();
    }

    test::Harness h;
    Camera* camera = nullptr;
    Atmosphere* atmosphere = nullptr;
};

TEST_F(AtmosphereWorld, TheHourPicksTheSetAndEveryColourFollows) {
    // The cases sit on both sides of each boundary: 17:59 is day and 18:00 night, 6:59 is night
    // and 7:00 day. Midnight and 23:59 show that the night runs across the change of date.
    struct Case {
        int hour, minute;
        bool night;
    } cases[] = {{17, 59, false}, {18, 0, true},  {6, 59, true}, {7, 0, false},
                 {0, 0, true},    {23, 59, true}, {12, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        RefreshAt(c.hour, c.minute);
        const AtmosphereSet& want = c.night ? Atmosphere::kNight : Atmosphere::kDay;
        const RenderSettings& lighting = RenderSettings::Active();
        EXPECT_EQ(Atmosphere::night, c.night);
        EXPECT_EQ(lighting.ambientSkyColor, want.ambientSky);
        EXPECT_EQ(lighting.ambientEquatorColor, want.ambientEquator);
        EXPECT_EQ(lighting.ambientGroundColor, want.ambientGround);
        EXPECT_EQ(camera->backgroundColor, want.background);
        EXPECT_EQ(Constants::C1(), want.c1);
        EXPECT_EQ(Constants::C2(), want.c2);
    }
}

TEST_F(AtmosphereWorld, TheSetsHoldTheirValues) {
    EXPECT_EQ(Atmosphere::kNight.background, Color(0.1f, 0.1f, 0.15f, 1));
    EXPECT_EQ(Atmosphere::kDay.background, Color(0.5411765f, 0.6f, 0.5901961f, 1));
    EXPECT_EQ(Atmosphere::kNight.c1, Color(0.7852941f, 0.71950036f, 0.5764706f, 1));
    EXPECT_EQ(Atmosphere::kNight.c2, Color(0.8441177f, 0.77338046f, 0.6205883f, 1));
    // The day theme colours are those in force before the first refresh.
    EXPECT_EQ(Atmosphere::kDay.c1, Constants::C1());
    // This holds only while no night refresh has touched the theme colours, so the test calls no
    // RefreshAt and relies on the reset in TearDown.
    EXPECT_EQ(Atmosphere::kDay.c2, Constants::C2());
}

TEST_F(AtmosphereWorld, ColoursChangeOnlyAtARefresh) {
    RefreshAt(12, 0);
    Clock::SetSource([] { return LocalTime{2026, 3, 4, 22, 0, 0}; });
    // Two seconds of frames run with the clock already at 22:00; the day set stays because nothing
    // called Refresh.
    h.Advance(2);
    EXPECT_EQ(camera->backgroundColor, Atmosphere::kDay.background);
    EXPECT_FALSE(Atmosphere::night);
}

TEST_F(AtmosphereWorld, CityLightsFollowTheSetBuiltBeforeOrAfterTheRefresh) {
    GameObject* sun = h.world.CreateObject("Sol");
    sun->AddComponent<Light>();
    auto* lights = sun->AddComponent<NightLights>();
    GameObject* windows = h.world.CreateObject("LitWindows");
    GameObject* facades = h.world.CreateObject("DayFacades");
    lights->nightObjects = {windows};
    lights->dayObjects = {facades};
    // The lights start in this frame with the night flag still false, so they take the day state.
    h.Step();
    EXPECT_FALSE(windows->ActiveSelf());
    EXPECT_TRUE(facades->ActiveSelf());

    // No frame runs between the refresh and the checks: Refresh itself reaches lights that have
    // already started.
    RefreshAt(21, 0);
    EXPECT_TRUE(windows->ActiveSelf());
    EXPECT_FALSE(facades->ActiveSelf());
    EXPECT_EQ(sun->GetComponent<Light>()->intensity, lights->nightIntensity);

    // Built after a night refresh (the world loader places the city later): it starts lit.
    GameObject* late = h.world.CreateObject("LateWindows");
    h.world.CreateObject("LateCity")->AddComponent<NightLights>()->nightObjects = {late};
    // Switched off by hand after being listed, so only the start of its NightLights can turn it
    // on.
    late->SetActive(false);
    h.Step();
    EXPECT_TRUE(late->ActiveSelf());

    // Scenery with its own lighting settings keeps the night's ambient light.
    GameObject* settings = h.world.CreateObject("Iluminacao");
    settings->AddComponent<RenderSettings>()->ambientSkyColor = Color(1, 1, 1, 1);
    h.world.CreateObject("LaterStill")->AddComponent<NightLights>();
    h.Step();
    // Read through Active(), so it holds for whichever settings object is in force after the new
    // one was added.
    EXPECT_EQ(RenderSettings::Active().ambientSkyColor, Atmosphere::kNight.ambientSky);

    RefreshAt(9, 0);
    EXPECT_FALSE(windows->ActiveSelf());
    EXPECT_EQ(sun->GetComponent<Light>()->intensity, lights->dayIntensity);
}

}  // namespace
}  // namespace kal
