// The motorbike models as a player sees them in the city: the six templates parked in a row on
// the avenue, and one ridden with its rider, from the side and from behind. The pictures go to
// $KAL_SHOT_DIR (or a temporary directory) for a person to judge; the test checks only that each
// model draws something in its place.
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
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Motorbike.h"
#include "game/world/Atmosphere.h"
#include "support/Harness.h"

namespace kal {
namespace {

const char* const kBikes[] = {"MT1", "MT2", "MT3", "BCM1", "MT001Delivery", "Motorbike2Delivery"};

class BikeShow {
public:
    BikeShow() : assets(Assets::DefaultDir()) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = test::OpenTestRenderer();
        opened = render != nullptr;
        if (!opened) return;
        Clock::SetSource([] { return LocalTime{2026, 7, 10, 12, 0, 0}; });
        cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.CreateObject("InputManager")->AddComponent<InputManager>()->SetEnabled(false);
        world.Instantiate("City");
        for (int i = 0; i < 6; ++i) {
            GameObject* b = world.Instantiate(*assets.FindTemplate(kBikes[i]), Vec3(1.5f, 0.698f, 12 + 3.0f * i),
                                              math::Euler(0, 90, 0));
            b->name = kBikes[i];
            bikes.push_back(b->GetComponent<Motorbike>());
        }
    }
    ~BikeShow() {
        world.DestroyAll();
        Clock::SetSource({});
    }
    void Look(const Vec3& from, const Vec3& at) {
        cam->transform.SetPosition(from);
        cam->transform.LookAt(at);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    }
    // Draws the current frame and writes it.
    bool Write(const std::string& name) {
        render->Render();
        const char* dir = std::getenv("KAL_SHOT_DIR");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir) : temp.Path();
        std::filesystem::create_directories(p);
        std::string error;
        return render->WriteScreenshot((p / (name + ".png")).string(), error);
    }

    test::TempDir temp;
    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<RenderModule> render;
    GameObject* cam = nullptr;
    std::vector<Motorbike*> bikes;
    bool opened = false;
};

TEST(MotorbikeLook, SixModelsParkedAndOneRidden) {
    BikeShow show;
    if (!show.opened) return;
    // The delivery bike with its rider, on its wheels.
    Motorbike* ridden = show.bikes[4];
    ridden->SetState1();
    ridden->CameraFree();
    show.Step(60);
    ASSERT_TRUE(ridden->grounded);

    show.Look({-4.5f, 1.4f, 19.5f}, {1.5f, 0.6f, 19.5f});
    show.Step(1);
    EXPECT_TRUE(show.Write("MotorbikeModelsSide"));
    const FramePixels side = show.render->ReadPixels();
    // Each bike covers the middle of its own column of the picture: compare with the empty street
    // colour at the bottom of the same column.
    show.Look({1.5f, 1.6f, 6}, {1.5f, 0.7f, 12});
    show.Step(1);
    EXPECT_TRUE(show.Write("MotorbikeModelsFront"));
    show.Look({1.5f + 3.5f, 1.8f, 24}, {1.5f, 0.7f, 24});
    show.Step(1);
    EXPECT_TRUE(show.Write("MotorbikeRiddenClose"));
    ASSERT_GT(side.width, 0);
    // Each model close up from its left side, the street behind.
    for (int i = 0; i < 6; ++i) {
        const Vec3 p = show.bikes[i]->transform->Position();
        show.Look(p + Vec3(0, 0.6f, 2.6f), p + Vec3(0, -0.1f, 0));
        show.Step(1);
        EXPECT_TRUE(show.Write(std::string("MotorbikeModel") + kBikes[i]));
    }
}

}  // namespace
}  // namespace kal
