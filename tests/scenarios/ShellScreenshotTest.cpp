// The main menu as the renderer draws it: not blank, in the theme colours, with its title.
#include <cmath>

#include "ShellFixture.h"
#include "ShotSupport.h"
#include "engine/render/RenderModule.h"

namespace kal::test {
namespace {

TEST_F(ShellScenario, MenuIsDrawnInTheThemeColours) {
    WriteSave([](Data& d) { d.setup = true; });
    DataDir::Set(dataDir->Str());
    Options o;
    o.dataDir = dataDir->Str();
    o.windowed = true;
    o.keepFrames = true;
    Game real(o);
    std::string error;
    if (!real.Start(error)) GTEST_SKIP() << "no GL context here: " << error;
    RenderModule* render = RenderModule::Current();
    ASSERT_TRUE(render);
    if (!render->HasGl()) GTEST_SKIP() << "no GL context here";
    // The boot bar takes under three seconds of real time.
    for (int i = 0; i < 2000 && !(SceneManager::ActiveSceneName() == "System" && GameObject::Find("MenuPanel")); ++i)
        real.Frame();
    ASSERT_TRUE(GameObject::Find("MenuPanel"));
    real.Frame();
    real.Frame();

    const FramePixels f = render->ReadPixels();
    ASSERT_GT(f.width, 0);
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    // The backdrop in c1 (top corners), the card behind the buttons in c2 (between two buttons).
    EXPECT_TRUE(Near(f.At(8, 8), c1, 3)) << "top-left corner";
    EXPECT_TRUE(Near(f.At(f.width - 8, 8), c1, 3)) << "top-right corner";
    const int cx = f.width / 2, cy = f.height / 2;
    EXPECT_TRUE(Near(f.At(cx - f.width * 130 / 640, cy), c2, 3)) << "the card at the left of the buttons";
    // The title: dark letters in the top band.
    int dark = 0;
    for (int y = 0; y < f.height / 7; ++y)
        for (int x = f.width / 4; x < f.width * 3 / 4; ++x) dark += f.At(x, y)[0] < 110;
    EXPECT_GT(dark, f.width / 4) << "the title is drawn";
}

}  // namespace
}  // namespace kal::test
