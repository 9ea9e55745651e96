// The heads-up display of keyboard and touch players: a keyboard player walking up to the
// depot's motorbike is told which key takes it, and riding sees the speed in km/h; at a shop door
// the prompt names the door. A touch player gets the on-screen button and no prompt.
// Pictures go to $KAL_SHOT_DIR (or a temporary directory) for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/render/Overlay.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiModule.h"
#include "game/common/Vehicle.h"
#include "game/shell/GameHud.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Player.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {
namespace {

// Signed heading error in degrees, measured on the ground plane by taking atan2(x, z) of both
// directions. Forward along +z is 0 and a target along +x is 90, so that error is +90; WalkTo
// answers a positive error with "right".
float HeadingError(const Transform& t, const Vec3& to) {
    const Vec3 f = t.Forward();
    return math::DeltaAngle(std::atan2(f.x, f.z) * math::kRad2Deg, std::atan2(to.x, to.z) * math::kRad2Deg);
}

class GameHudScenario : public ShellScenario {
protected:
    // The world holds a raw pointer to the renderer, so the module is removed before `render` is
    // destroyed. Base teardown comes last because `game` is still used here.
    void TearDown() override {
        InputInject::ResetAll();
        if (overlay >= 0) RemoveOverlayPass(overlay);
        if (render && game) game->world().RemoveModule(render.get());
        render.reset();
        ShellScenario::TearDown();
    }
    // Sends an event only when the key's state changes, so WalkTo can call it on every step
    // without repeating KeyDown.
    void Key(const char* key, bool on) {
        bool& held = keys_[key];
        if (held == on) return;
        held = on;
        if (on) InputInject::KeyDown(key);
        else InputInject::KeyUp(key);
    }
    // Steers towards `target` by re-deciding the held keys each step until the player is within
    // `within` or the time runs out.
    bool WalkTo(const Vec3& target, float within, double maxSeconds) {
        const bool ok = game->StepUntil(
            [&] {
                GameObject* p = GameObject::Find("Player");
                // With no Player object the walk ends and counts as arrived.
                if (!p) return true;
                // Height is dropped, so a target with y 0 can be reached by a player standing at y
                // 1.
                const Vec3 d(target.x - p->transform.Position().x, 0, target.z - p->transform.Position().z);
                if (glm::length(d) < within) return true;
                const float err = HeadingError(p->transform, d);
                // The 4 degree dead band keeps the two turn keys from alternating around the right
                // heading. At an error of 40 the player turns on the spot, at 15 walks while
                // turning, at 3 walks straight.
                Key("right", err > 4);
                Key("left", err < -4);
                Key("w", std::abs(err) < 25);
                return false;
            },
            maxSeconds);
        // Runs after arrival and after a timeout alike; a key left down would carry the player on
        // during the test's next steps.
        for (auto& [k, held] : keys_)
            if (held) InputInject::KeyUp(k), held = false;
        return ok;
    }
    // Leaves the touch layout selected, since Play is tapped, so keyboard tests call
    // SelectKeyboard afterwards. A failed ASSERT in here returns from this helper only, not from
    // the calling test.
    void Play() {
        WriteSave([](Data& d) {
            d.setup = true;
            d.wellcomePanel = true;
        });
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
        ASSERT_TRUE(GameObject::Find("GameHud")) << "the game-scene manager makes the display";
    }
    void OpenRenderer() {
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        std::string error;
        // A renderer that fails to open is reported, then dropped, so Shot returns early and the
        // test's other checks still run.
        if (!render->Open(error)) {
            ADD_FAILURE() << "no renderer: " << error;
            render.reset();
            return;
        }
        game->world().AddModule(render.get());
        // Matches the window size, so the boxes given to Shot are in 640 by 360 pixels.
        Screen::SetResolution(640, 360, false);
        // The harness's interface module lays out without drawing; the pictures need the panels.
        if (UiModule* ui = UiModule::Current()) overlay = AddOverlayPass([ui](int w, int h) { ui->Draw(w, h); });
    }
    // Writes a picture and checks that the box x0..x1, y0..y1 (pixels from the top left) is
    // drawn dark over the city with light text in it.
    void Shot(const std::string& name, int x0, int y0, int x1, int y1) {
        if (!render) return;
        // Draws a fresh frame, so the picture shows the state the test has just checked.
        game->Step();
        const char* dir = std::getenv("KAL_SHOT_DIR");
        // A variable that is set but empty counts as unset and falls back to the test's data
        // directory.
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir) : dataDir->Path();
        std::filesystem::create_directories(p);
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((p / (name + ".png")).string(), error)) << error;
        const FramePixels frame = render->ReadPixels();
        ASSERT_GT(frame.width, 0);
        int dark = 0, light = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* px = frame.At(x, y);
                // The channel sum runs from 0 to 765: dark is an average below 110, light one
                // above 200. A mid grey of 128 sums to 384 and counts as neither.
                const int sum = px[0] + px[1] + px[2];
                dark += sum < 330;
                light += sum > 600;
                ++all;
            }
        // For the prompt box of 80 by 14 pixels, 1120 in all, more than 373 must be dark.
        EXPECT_GT(dark, all / 3) << name << ": the pill";
        EXPECT_GT(light, 10) << name << ": its text";
    }

    std::unique_ptr<RenderModule> render;
    // Negative while no overlay pass is registered; TearDown relies on this.
    int overlay = -1;
    std::map<const char*, bool> keys_;
};

TEST_F(GameHudScenario, KeyboardPlayerIsToldTheKeyAndSeesTheSpeed) {
    Play();
    SelectKeyboard();
    OpenRenderer();
    GameObject* bikeObject = GameObject::Find("MT001Delivery");
    ASSERT_TRUE(bikeObject);
    Vehicle* bike = Vehicle::Of(bikeObject);
    ASSERT_TRUE(bike);
    GameObject* player = GameObject::Find("Player");
    ASSERT_TRUE(player);
    EXPECT_FALSE(Shown("GameHud/Prompt")) << "nothing to use at the start point";
    EXPECT_FALSE(Shown("GameHud/Speedometer")) << "on foot";

    // From the cross street, walk up to the bike's side.
    player->transform.SetPosition(Vec3(3, 1, 5));
    game->Step(5);
    ASSERT_TRUE(WalkTo({1.0f, 0, 0}, 0.4f, 20));
    game->Step(5);
    ASSERT_EQ(player->GetComponent<Player>()->getMotorbike, "MT001Delivery");
    ASSERT_TRUE(Shown("GameHud/Prompt"));
    EXPECT_EQ(TextAt("GameHud/Prompt/Text"), "F: pegar a moto");
    Shot("HudPromptMotorbike", 280, 300, 360, 314);

    Press("f");
    Release("f");
    ASSERT_EQ(bike->State(), 1) << "mounted with f";
    EXPECT_FALSE(Shown("GameHud/Prompt")) << "the delivery card keeps the prompts while riding";
    ASSERT_TRUE(Shown("GameHud/Speedometer"));
    EXPECT_EQ(TextAt("GameHud/Speedometer/Value"), "0 km/h");

    // Throttle for two seconds: the reading follows the bike.
    InputInject::KeyDown("w");
    game->Advance(2.0);
    const float v = bike->ForwardVelocity();
    // One more step with the throttle held refreshes the display. The text is then compared with
    // the velocity after this step, not with `v`.
    game->Step();
    InputInject::KeyUp("w");
    EXPECT_GT(v, 3.0f) << "the bike got going";
    const std::string reading = TextAt("GameHud/Speedometer/Value");
    // atoi stops at the space, so "36 km/h" gives 36.
    const int kmh = std::atoi(reading.c_str());
    EXPECT_NEAR(kmh, bike->ForwardVelocity() * 3.6f, 2.5f) << reading;
    EXPECT_GT(kmh, 10) << reading;
    EXPECT_NE(reading.find(" km/h"), std::string::npos) << reading;
    Shot("HudSpeedometer", 545, 318, 615, 340);
}

TEST_F(GameHudScenario, KeyboardPlayerAtAShopDoorAndTheTelevisionIsToldTheKey) {
    Play();
    SelectKeyboard();
    // The door lesson must still be open: once it is saved, doors open without waiting for the
    // key.
    ASSERT_FALSE(Database::data.doorButton);
    std::vector<DoorTrigger*> doors;
    for (GameObject* root : World::Current()->RootObjects())
        for (DoorTrigger* d : root->GetComponentsInChildren<DoorTrigger>()) doors.push_back(d);
    ASSERT_FALSE(doors.empty());
    GameObject* door = doors.front()->gameObject;
    GameObject* player = GameObject::Find("Player");
    // A few steps out on the pavement, facing the door.
    OpenRenderer();
    // The door's forward points out at the player, so half a turn about y makes the player face
    // the door.
    player->transform.SetPositionAndRotation(
        door->transform.Position() + door->transform.Forward() * 1.6f + Vec3(0, 1, 0),
        door->transform.Rotation() * math::Euler(0, 180, 0));
    game->Advance(0.8);
    ASSERT_TRUE(Shown("GameHud/Prompt"));
    EXPECT_EQ(TextAt("GameHud/Prompt/Text"), "F: abrir a porta");
    Shot("HudPromptDoor", 280, 300, 360, 314);
    Press("f");
    Release("f");
    game->Step(2);
    EXPECT_FALSE(Shown("GameHud/Prompt")) << "the door is opening";

    // Before the television's counter, by the garage.
    player->transform.SetPosition(Vec3(45.3f, 1, 23.0f));
    game->Advance(0.8);
    // The prompt was hidden a moment ago, so this one comes from the new place.
    ASSERT_TRUE(Shown("GameHud/Prompt"));
    EXPECT_EQ(TextAt("GameHud/Prompt/Text"), "F: ver o anúncio");
}

TEST_F(GameHudScenario, TouchPlayerSeesTheButtonAndNoPrompt) {
    Play();  // tapping Play selected touch
    GameObject* bikeObject = GameObject::Find("MT001Delivery");
    ASSERT_TRUE(bikeObject);
    GameObject* player = GameObject::Find("Player");
    ASSERT_TRUE(player);
    player->transform.SetPosition(bikeObject->transform.Position() + bikeObject->transform.Right() * 1.2f +
                                  Vec3(0, 0.3f, 0));
    game->Advance(0.5);
    // Proves the bike is in reach, so the missing prompt below is due to the touch layout and not
    // to distance.
    ASSERT_EQ(player->GetComponent<Player>()->getMotorbike, "MT001Delivery");
    EXPECT_TRUE(Shown("Touch/Button8")) << "the touch layout offers its button";
    EXPECT_FALSE(Shown("GameHud/Prompt"));
    Tap("Touch/Button8/Button");
    // Riding is confirmed first; on foot the speedometer would be hidden anyway.
    ASSERT_EQ(Vehicle::Of(bikeObject)->State(), 1);
    game->Advance(0.5);
    EXPECT_FALSE(Shown("GameHud/Speedometer")) << "the touch layout has no speedometer";
}

TEST(GameHudText, SpeedReadsWholeKilometresPerHour) {
    EXPECT_EQ(GameHud::SpeedText(0), "0 km/h");
    // 10 m/s times 3.6 is 36.
    EXPECT_EQ(GameHud::SpeedText(10), "36 km/h");
    EXPECT_EQ(GameHud::SpeedText(-5), "18 km/h") << "reversing reads as a speed";
    // 0.36 km/h reads as zero.
    EXPECT_EQ(GameHud::SpeedText(0.1f), "0 km/h");
}

}  // namespace
}  // namespace kal::test
