// The touch layout as a player sees it, rendered offscreen at 640 x 360 over the city: the
// first-use highlights of every control, and the info overlay of the action button. The pictures
// are written to $KAL_SHOT_DIR (or a temporary directory) for a person to look at; the test checks
// that the layout is drawn: the action button's highlight shows in the theme colour where its
// halo is, and the overlay dims the screen while the explained button stays on top of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiModule.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/world/Atmosphere.h"
#include "support/Harness.h"

namespace kal {
namespace {

class LayoutView {
public:
    LayoutView() : assets(Assets::DefaultDir()) {
        log::SetQuiet(true);
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        InputModuleDesc desc;
        desc.devices = false;
        input = std::make_unique<InputModule>(desc);
        std::string error;
        if (!input->Start(error)) ADD_FAILURE() << error;
        world.AddModule(input.get());
        ui = std::make_unique<UiModule>(world, UiModule::Options{.draw = true, .readDevices = true});
        world.AddModule(ui.get());
        render = test::OpenTestRenderer();
        opened = render != nullptr;
        if (!opened) return;

        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform.SetPositionAndRotation({50, 1.7f, 20}, math::Euler(0, 150, 0));
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        if (assets.FindTemplate("City")) world.Instantiate("City");

        Database::data = Database::DefaultState(Database::kDefaultJson);
        Database::firstLoad = true;  // nothing is loaded or saved here
        GameObject* manager = world.Instantiate("InputManager");
        manager->name = "InputManager";
        Step(2);
        touch = GameObject::Find("Touch");
    }
    ~LayoutView() {
        world.DestroyAll();
        for (EngineModule* m : std::initializer_list<EngineModule*>{ui.get(), input.get()})
            if (m) world.RemoveModule(m);
        log::SetQuiet(false);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    }
    // Steps two frames and draws the last.
    FramePixels Shoot() {
        Step(2);
        render->Render();
        return render->ReadPixels();
    }

    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    std::unique_ptr<RenderModule> render;
    GameObject* touch = nullptr;
    bool opened = false;
};

using test::Near;
using test::ShotDir;

int Luminance(const uint8_t* px) { return (px[0] * 3 + px[1] * 6 + px[2]) / 10; }

// Window pixels (rows from the top) of a point of the layout's 1920 x 1080 reference space,
// measured from the bottom-right corner.
struct Spot {
    int x, y;
};
Spot FromBottomRight(const FramePixels& f, float dx, float dy) {
    const float scale = f.width / 1920.0f;
    return {static_cast<int>(f.width - dx * scale), static_cast<int>(f.height - dy * scale)};
}

TEST(InputLayoutScreenshot, HighlightsAndInfoOverlay) {
    test::TempDir temp;
    const auto dir = ShotDir(temp);
    LayoutView view;
    if (!view.opened) return;
    ASSERT_NE(view.touch, nullptr);
    std::string error;

    const FramePixels plain = view.Shoot();
    ASSERT_EQ(plain.width, 640);
    // Button 8 sits 170 units from the right and from the bottom; its halo reaches 134 units out.
    const Spot halo = FromBottomRight(plain, 170 - 118, 170);

    // Every first-use highlight at once, without the overlays that would follow.
    Data& data = Database::data;
    data.button1Info = data.button2Info = data.button8Info = data.button9Info = true;
    data.showButton2 = true;
    for (const char* m : {"ShowAll", "ShowButton1", "ShowButton8", "ShowButton9"}) view.touch->SendMessage(m);
    const FramePixels highlighted = view.Shoot();
    EXPECT_TRUE(view.render->WriteScreenshot((dir / "TouchLayout.png").string(), error)) << error;
    EXPECT_FALSE(Near(plain.At(halo.x, halo.y), Constants::C1(), 12));
    EXPECT_TRUE(Near(highlighted.At(halo.x, halo.y), Constants::C1(), 12));

    // The action button's overlay: the screen is dimmed, the button stays bright above it.
    data.button8Info = false;
    view.touch->SendMessage("ShowButton8");
    const FramePixels overlay = view.Shoot();
    EXPECT_TRUE(view.render->WriteScreenshot((dir / "TouchInfo8.png").string(), error)) << error;
    const Spot corner{plain.width / 2, 6};
    EXPECT_LT(Luminance(overlay.At(corner.x, corner.y)), Luminance(highlighted.At(corner.x, corner.y)) / 2 + 2);
    EXPECT_TRUE(Near(overlay.At(halo.x, halo.y), Constants::C1(), 12));  // drawn above the overlay

    // The other three overlays, for a person to read.
    struct Row {
        bool Data::*flag;
        const char* message;
        const char* file;
    };
    for (const Row& r : {Row{&Data::button1Info, "Button1Info", "TouchInfo1.png"},
                         Row{&Data::button2Info, "Button2Info", "TouchInfo2.png"},
                         Row{&Data::button9Info, "Button9Info", "TouchInfo9.png"}}) {
        view.touch->SendMessage("ButtonInfoHide");
        data.*r.flag = false;
        view.touch->SendMessage(r.message);
        const FramePixels shot = view.Shoot();
        EXPECT_TRUE(view.render->WriteScreenshot((dir / r.file).string(), error)) << error;
        EXPECT_LT(Luminance(shot.At(corner.x, corner.y)), Luminance(highlighted.At(corner.x, corner.y)) / 2 + 2);
    }
}

}  // namespace
}  // namespace kal
