/*
 * Checks the UI from end to end in two ways: touches injected into the input module must arrive at
 * a Button as a press and a click, and a scene dump written to disk must parse back to what the
 * live world holds. The touch test builds its own world with real modules and steps it after each
 * touch, because touches travel from the input module to the UI during a step. The dump test uses
 * the shared fixture and reads the file back as JSON.
 */
#include <fstream>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneDump.h"

namespace kal::test {
namespace {

// Touches from the input module reach the widgets the way a player's finger does.
TEST(UiDevices, InjectedTouchesClickAButtonThroughTheInputModule) {
    RegisterUiComponents();
    InputInject::ResetAll();
    Harness h;
    InputModuleDesc desc;
    desc.devices = false;
    InputModule input(desc);
    std::string error;
    ASSERT_TRUE(input.Start(error)) << error;
    h.world.AddModule(&input);
    UiModule ui(h.world, UiModule::Options{.draw = false, .readDevices = true});
    // Both modules are locals declared after the harness, so the world outlives them and has to
    // let go of them before the test ends.
    h.world.AddModule(&ui);

    GameObject* canvas = h.world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = h.world.CreateObject("Play", &canvas->transform);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = {100, 40};  // centred: (270..370, 160..200)
    go->AddComponent<Image>();
    int clicks = 0;
    go->AddComponent<Button>()->AddListener([&] { ++clicks; });

    InputInject::TouchDown(0, {320, 180});
    h.Step();
    EXPECT_TRUE(ui.Events().IsPointerOverWidget());
    EXPECT_TRUE(go->GetComponent<Button>()->IsPressed());
    InputInject::TouchMove(0, {330, 185});
    h.Step();
    InputInject::TouchUp(0, {330, 185});
    // The release at (330, 185) is still inside 270..370 by 160..200, so the small slide does not
    // cost the click.
    h.Step(2);
    EXPECT_EQ(clicks, 1);

    // A finger that lands beside the button and slides onto it does not click.
    InputInject::TouchDown(0, {100, 100});
    h.Step();
    InputInject::TouchMove(0, {320, 180});
    h.Step();
    InputInject::TouchUp(0, {320, 180});
    h.Step(2);
    EXPECT_EQ(clicks, 1);
    h.world.RemoveModule(&ui);
    h.world.RemoveModule(&input);
    InputInject::ResetAll();
}

TEST_F(UiTest, SceneDumpListsObjectsWithScreenRectanglesColoursAndTexts) {
    GameObject* world3d = h.world.CreateObject("Vehicle");
    world3d->tag = "Motorbike";
    world3d->transform.SetPosition({1, 2, 3});
    GameObject* canvas = MakeCanvas("DeliveryPanel");
    ui.SetWindowSize(1280, 720);
    RectTransform* label = MakeRect(canvas, "Info", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 30});
    auto* text = label->gameObject->AddComponent<Text>();
    text->text = "Concluindo entrega...";
    text->color = {0.836f, 0.746f, 0.55f, 1};
    GameObject* hidden = h.world.CreateObject("Hidden", &canvas->transform);
    hidden->SetActive(false);

    TempDir dir;
    const std::string path = dir.Str() + "/scene.json";
    std::string error;
    ASSERT_TRUE(DumpScene(h.world, path, error)) << error;
    std::ifstream in(path);
    const Json j = Json::parse(in);
    const Json& objects = j["objects"];
    // Only root objects are listed at the top level; the label and the hidden object appear under
    // the canvas's children.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["name"], "Vehicle");
    EXPECT_EQ(objects[0]["tag"], "Motorbike");
    EXPECT_EQ(objects[0]["position"], Json::array({1.0, 2.0, 3.0}));
    const Json& info = objects[1]["children"][0];
    EXPECT_EQ(info["name"], "Info");
    EXPECT_EQ(info["text"], "Concluindo entrega...");
    // The label's top-left corner is at (10, 350) on the 640 x 360 canvas, so its bottom is at
    // 320. The window doubles that to x 20, y 640, 400 wide and 60 high.
    EXPECT_EQ(info["screenRect"], Json::array({20.0, 640.0, 400.0, 60.0}));
    EXPECT_NEAR(info["color"][0].get<float>(), 0.836f, 1e-6);
    const Json& hid = objects[1]["children"][1];
    EXPECT_EQ(hid["active"], false);
    EXPECT_EQ(hid["activeInHierarchy"], false);

    log::SetQuiet(true);
    EXPECT_FALSE(DumpScene(h.world, dir.Str() + "/missing/dir/scene.json", error));
    log::SetQuiet(false);
    EXPECT_NE(error.find("missing/dir"), std::string::npos);
}

}  // namespace
}  // namespace kal::test
