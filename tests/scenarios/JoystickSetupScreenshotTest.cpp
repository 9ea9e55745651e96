// The controller setup screen as a player sees it over the city, rendered offscreen at 640 x 360,
// in each of its states: moving the selection, capture mode, the get-input panel with two
// candidates, and the new binding afterwards. The pictures are written to $KAL_SHOT_DIR (or a
// temporary directory) for a person to look at; the test checks the row colours where the rows
// are drawn and the texts the screen shows.
#include <gtest/gtest.h>

#include <memory>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "game/input/InputManager.h"
#include "game/input/Joystick.h"
#include "game/input/JoystickSetup.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/world/Atmosphere.h"
#include "support/Harness.h"

namespace kal {
namespace {

class SetupView {
public:
    SetupView() : assets(Assets::DefaultDir()) {
        log::SetQuiet(true);
        RegisterAllComponents();
        Constants::Reset();
        InputInject::ResetAll();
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
        if (!render) return;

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
        im = manager->GetComponent<InputManager>();
        InputInject::PadButton(3, true);  // a controller button selects the controller source
        Step(1);
        InputInject::PadButton(3, false);
        Step(1);
        pad = im->joystick->GetComponent<Joystick>();
        screen = pad->joystickSetup.Get();
        setup = screen ? screen->GetComponent<JoystickSetup>() : nullptr;
    }
    ~SetupView() {
        world.DestroyAll();
        for (EngineModule* m : std::initializer_list<EngineModule*>{ui.get(), input.get()})
            if (m) world.RemoveModule(m);
        InputInject::ResetAll();
        log::SetQuiet(false);
    }
    // Only Shot draws a frame; long waits take a few long frames all the same.
    void Step(int frames, float frameTime = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) world.Step(frameTime);
    }
    // One push of the left stick to a side and back through the middle of its travel.
    void Push(float side) {
        InputInject::PadAxis(1, side);
        Step(1);
        InputInject::PadAxis(1, side * 0.25f);
        Step(1);
        InputInject::PadAxis(1, 0);
        Step(1);
    }
    std::string TextAt(const std::string& path) const {
        Transform* t = screen->transform.Find(path);
        Text* text = t ? t->gameObject->GetComponent<Text>() : nullptr;
        return text ? text->text : "<no text at " + path + ">";
    }
    // The window pixel just inside the lower-left corner of a widget of the screen, clear of its
    // texts.
    const uint8_t* PixelOf(const FramePixels& f, const std::string& path) const {
        Transform* t = screen->transform.Find(path);
        const Vec2 c = t->gameObject->GetComponent<RectTransform>()->ScreenRect().Min() + Vec2(2, 2);
        return f.At(static_cast<int>(c.x), f.height - 1 - static_cast<int>(c.y));
    }
    void Shot(const std::filesystem::path& dir, const char* name) {
        Step(1);
        render->Render();
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((dir / name).string(), error)) << error;
    }

    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    std::unique_ptr<RenderModule> render;
    InputManager* im = nullptr;
    Joystick* pad = nullptr;
    GameObject* screen = nullptr;
    JoystickSetup* setup = nullptr;
};

using test::Near;

TEST(JoystickSetupScreenshot, NavigationCaptureChoiceAndTheNewBinding) {
    test::TempDir temp;
    const auto dir = test::ShotDir(temp);
    SetupView view;
    if (!view.render) return;
    ASSERT_NE(view.setup, nullptr);
    ASSERT_EQ(*view.im->inputType, InputManager::kJoystick);
    const Color white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1}, red{1, 0, 0, 1};

    // Shown by the hold of B and Start; the selection moves to button 9 (horn, run, hand-over).
    InputInject::PadButton(0, true);
    InputInject::PadButton(1, true);
    view.Step(13, 0.25f);
    InputInject::PadButton(0, false);
    InputInject::PadButton(1, false);
    view.Step(2);
    ASSERT_TRUE(view.screen->ActiveInHierarchy());
    for (int i = 0; i < 8; ++i) view.Push(1);
    EXPECT_EQ(view.setup->selectedInput, 8);
    InputInject::PadButton(6, true);  // the live value follows the pad
    view.Step(2);
    EXPECT_EQ(view.TextAt("Values/Panel/8/Panel (1)/Text"), "True");
    EXPECT_EQ(view.TextAt("Values/Panel/8/Panel (2)/Text"), "joystick button 6");
    EXPECT_EQ(view.TextAt("Values/Panel/8/Panel (2)/Name"), "X");
    EXPECT_NE(view.TextAt("Help").find("segure B + Start por 3 s: fechar"), std::string::npos) << view.TextAt("Help");
    view.Shot(dir, "JoystickSetupNavigation.png");
    FramePixels f = view.render->ReadPixels();
    for (const char* image : {"Panel", "Panel (1)", "Panel (2)"}) {
        EXPECT_TRUE(Near(view.PixelOf(f, std::string("Values/Panel/7/") + image), white, 10)) << image;
        EXPECT_TRUE(Near(view.PixelOf(f, std::string("Values/Panel/8/") + image), grey, 10)) << "selected";
    }

    // Holding the button on for 1.5 s enters capture mode: the row turns red.
    view.Step(7, 0.25f);
    EXPECT_TRUE(view.setup->getkey);
    view.Shot(dir, "JoystickSetupCapture.png");
    f = view.render->ReadPixels();
    for (const char* image : {"Panel", "Panel (1)", "Panel (2)"})
        EXPECT_TRUE(Near(view.PixelOf(f, std::string("Values/Panel/8/") + image), red, 10)) << image;
    EXPECT_TRUE(Near(view.PixelOf(f, "Values/Panel (1)/10/Panel"), white, 10));

    // A PlayStation pad: two buttons pressed in one frame open the choice between them.
    InputInject::PadStyle(ControllerStyle::PlayStation);
    InputInject::PadButton(6, false);
    view.Step(1);
    InputInject::PadButton(2, true);
    InputInject::PadButton(9, true);
    view.Step(1);
    GameObject* panel = view.setup->getInputPanel.Get();
    ASSERT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(view.TextAt("GetInputPanel/Content/0/Text"), "joystick button 2");
    EXPECT_EQ(view.TextAt("GetInputPanel/Content/0/Name"), "△");
    EXPECT_EQ(view.TextAt("GetInputPanel/Content/1/Name"), "✕");
    InputInject::PadButton(2, false);
    InputInject::PadButton(9, false);
    view.Step(2);
    view.Push(1);
    view.Shot(dir, "JoystickSetupChoice.png");
    f = view.render->ReadPixels();
    EXPECT_TRUE(Near(view.PixelOf(f, "GetInputPanel/Content/1"), grey, 10)) << "the stick moved to the second";
    EXPECT_TRUE(Near(view.PixelOf(f, "GetInputPanel/Content/0"), white, 10));

    // Any button confirms: button 9 is now on cross.
    InputInject::PadButton(4, true);
    view.Step(1);
    InputInject::PadButton(4, false);
    view.Step(2);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(view.setup->getkey);
    EXPECT_EQ(view.pad->inputs[8], "joystick button 9");
    EXPECT_EQ(view.TextAt("Values/Panel/8/Panel (2)/Name"), "✕");
    view.Shot(dir, "JoystickSetupBound.png");
}

}  // namespace
}  // namespace kal
