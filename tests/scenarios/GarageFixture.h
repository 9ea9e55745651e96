// Shared set-up of the garage and shop scenarios: a returning player's save, the world loaded
// through the menu and the loader, the delivery scenarios' helpers for earning the money, and a
// player who walks, rides and presses keys as a person at the keyboard does ("f" is button 8, "e" button 1, "w" and "s"
// buttons 13 and 14 in the garage list). Pictures go to $KAL_SHOT_DIR (or a temporary directory) when a test opens the
// renderer.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/render/Overlay.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiModule.h"
#include "game/common/Vehicle.h"
#include "game/vehicles/Player.h"
#include "tests/scenarios/DeliveryFixture.h"
#include "tests/scenarios/ShotSupport.h"

namespace kal::test {

class GarageScenario : public DeliveryScenario {
protected:
    // Places in the world, from the world loader's table and the garage template.
    static constexpr Vec3 kGarageRoot{49, 0, 13};
    static constexpr Vec3 kGateFront{49, 0, 18.6f};    // in the yard, just inside the gate's trigger
    static constexpr Vec3 kSpotFront{49, 0, 15.9f};    // in the room, at the front of the marked spot
    static constexpr Vec3 kStand1{69.95f, 0.1f, -45};  // MT1
    static constexpr Vec3 kStand4{67.45f, 0.1f, -45};  // BCM1

    void TearDown() override {
        InputInject::ResetAll();
        render.reset();
        DeliveryScenario::TearDown();
    }

    // A returning player (terms accepted, welcome seen) whose save the test adjusts, in the world.
    void EnterWorld(const std::function<void(Data&)>& change) {
        WriteSave([&](Data& d) {
            d.setup = true;
            d.wellcomePanel = true;
            change(d);
        });
        PlayFromMenu();
    }
    // The same save file on a fresh run of the program, into the world again.
    void RestartGame() {
        InputInject::ResetAll();
        keys_.clear();
        PlayFromMenu();
    }
    void PlayFromMenu() {
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
        SelectKeyboard();
    }

    static GameObject* PlayerObject() { return GameObject::Find("Player"); }
    static Player* OnFoot() {
        GameObject* p = PlayerObject();
        return p ? p->GetComponent<Player>() : nullptr;
    }
    static Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

    // A key pressed and released, one frame each.
    void PressKey(const std::string& key) {
        Press(key);
        Release(key);
    }
    void Key(const std::string& key, bool on) {
        bool& held = keys_[key];
        if (held == on) return;
        held = on;
        if (on) InputInject::KeyDown(key);
        else InputInject::KeyUp(key);
    }
    void ReleaseAll() {
        for (auto& [k, held] : keys_)
            if (held) InputInject::KeyUp(k), held = false;
        game->Step();
    }

    // Signed heading error in degrees from the object's forward to the direction `to`.
    static float HeadingError(const Transform& t, const Vec3& to) {
        const Vec3 f = t.Forward();
        return math::DeltaAngle(std::atan2(f.x, f.z) * math::kRad2Deg, std::atan2(to.x, to.z) * math::kRad2Deg);
    }

    // Walks the player on foot to `target` (horizontally), turning with the arrow keys.
    bool WalkTo(const Vec3& target, float within = 0.5f, double maxSeconds = 30, bool running = true) {
        const bool ok = game->StepUntil(
            [&] {
                GameObject* p = PlayerObject();
                if (!p) return true;
                const Vec3 d = Flat(target - p->transform.Position());
                if (glm::length(d) < within) return true;
                const float err = HeadingError(p->transform, d);
                Key("right", err > 4);
                Key("left", err < -4);
                Key("w", std::abs(err) < 25);
                Key("left shift", running && std::abs(err) < 25 && glm::length(d) > 2);
                return false;
            },
            maxSeconds);
        ReleaseAll();
        return ok && PlayerObject();
    }
    // Turns the player on the spot to face `target`.
    void Face(const Vec3& target) {
        game->StepUntil(
            [&] {
                GameObject* p = PlayerObject();
                if (!p) return true;
                const float err = HeadingError(p->transform, Flat(target - p->transform.Position()));
                Key("right", err > 2);
                Key("left", err < -2);
                return std::abs(err) <= 2;
            },
            5);
        ReleaseAll();
    }

    // From the avenue onto the shop's forecourt, west of the car stands and along the lane in front
    // of the motorbikes, to the front of the stand at `stand`.
    bool WalkOntoForecourt(const Vec3& stand) {
        for (const Vec3& p : {Vec3(kLane, 0, -25), Vec3(kLane, 0, kRow), Vec3(stand.x, 0, kRow)})
            if (!WalkTo(p, 0.3f, 40)) return false;
        return WalkTo({stand.x, 0, stand.z + 1.65f}, 0.15f, 10, false);
    }
    // Back to the avenue the same way.
    bool WalkOffForecourt() {
        for (const Vec3& p :
             {Vec3(PlayerObject()->transform.Position().x, 0, kRow), Vec3(kLane, 0, kRow), Vec3(kLane, 0, -25)})
            if (!WalkTo(p, 0.3f, 40)) return false;
        return true;
    }
    // The way past the car stands (west of them) and the lane between them and the motorbikes.
    static constexpr float kLane = 64.5f, kRow = -43.1f;

    // Rides `vehicle` to `target` with throttle and steering, then brakes to rest.
    bool RideTo(GameObject* vehicle, const Vec3& target, float within = 1.0f, double maxSeconds = 30,
                float throttleUntil = 4) {
        Vehicle* v = Vehicle::Of(vehicle);
        if (!v) return false;
        const bool arrived = game->StepUntil(
            [&] {
                const Vec3 d = Flat(target - vehicle->transform.Position());
                const float dist = glm::length(d);
                if (dist < within) return true;
                const float err = HeadingError(vehicle->transform, d);
                Key("d", err > 3);
                Key("a", err < -3);
                const bool slow = dist < throttleUntil && v->ForwardVelocity() > 2.5f;
                Key("w", !slow);
                return false;
            },
            maxSeconds);
        Key("w", false), Key("a", false), Key("d", false);
        Key("s", true);
        game->StepUntil([&] { return std::abs(v->ForwardVelocity()) < 0.05f; }, 10);
        ReleaseAll();
        game->Step(20);
        return arrived;
    }
    // Holds "f" until the ridden vehicle lets the rider off.
    using DeliveryScenario::GetOff;
    bool GetOff(GameObject* vehicle) {
        Vehicle* v = Vehicle::Of(vehicle);
        InputInject::KeyDown("f");
        const bool off = game->StepUntil([&] { return v && v->State() == 0; }, 4);
        InputInject::KeyUp("f");
        game->Step(10);
        return off;
    }

    // The purchase panel's objects, by path below "SystemManager/ShopVehiclePanel".
    static std::string Buy(const std::string& path) { return "SystemManager/ShopVehiclePanel/Buy/" + path; }

    // A hidden window for pictures; it draws only the frames that Shot takes.
    void OpenRenderer() {
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        std::string error;
        if (!render->Open(error)) {
            ADD_FAILURE() << "no renderer: " << error;
            render.reset();
        }
        Screen::SetResolution(640, 360, false);
    }
    // A picture of the next frame, the panels included, for a person to look at; checks that it is
    // a drawn scene.
    void Shot(const std::string& name) {
        if (!render) return;
        game->world().AddModule(render.get());
        const int ui = AddOverlayPass([](int w, int h) {
            if (UiModule* m = UiModule::Current()) m->Draw(w, h);
        });
        game->Step();
        RemoveOverlayPass(ui);
        game->world().RemoveModule(render.get());
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((ShotDir(*dataDir) / (name + ".png")).string(), error)) << error;
        const FramePixels frame = render->ReadPixels();
        ASSERT_GT(frame.width, 0);
        std::set<uint32_t> colours;
        for (int y = 0; y < frame.height; y += 4)
            for (int x = 0; x < frame.width; x += 4) {
                const uint8_t* px = frame.At(x, y);
                colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
            }
        EXPECT_GT(colours.size(), 20u) << name;
    }

    std::unique_ptr<RenderModule> render;
    std::map<std::string, bool> keys_;
};

}  // namespace kal::test
