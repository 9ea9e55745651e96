// The notice that the game cannot save, as a player meets it: from the start when the data
// directory cannot be written, or from a save that fails during play, until a save works again.
#include "ShellFixture.h"
#include "ShotSupport.h"
#include "engine/platform/FileIo.h"

namespace kal::test {
namespace {

constexpr const char* kNotice = "Database/SaveNotice/Panel";

// Saves fail while it lives, as on a full disk.
struct FullDisk {
    FullDisk() { FileIo::SetWriteFault(0); }
    ~FullDisk() { FileIo::SetWriteFault(-1); }
};

TEST_F(ShellScenario, ASaveThatFailsIsShownUntilTheNextSaveWorks) {
    BootToMenu();
    EXPECT_FALSE(Shown(kNotice));
    auto disk = std::make_unique<FullDisk>();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play");
    Tap("SystemManager/PrivacyPanel/Panel/Agree");
    EXPECT_FALSE(ReadSave()->setup);  // the consent did not reach the file...
    EXPECT_TRUE(Shown(kNotice));      // ...and the player is told so
    EXPECT_EQ(TextAt(std::string(kNotice) + "/Text"), "Não foi possível salvar o progresso");
    ASSERT_TRUE(GameObject::Find("LoadPanel")) << "play goes on";
    game->Advance(3);
    EXPECT_TRUE(Shown(kNotice)) << "it keeps saying so";
    disk.reset();
    GameObject::Find("Database")->SendMessage("Save");  // the next save point, whoever reaches it
    game->Step();
    EXPECT_FALSE(Shown(kNotice));
    EXPECT_TRUE(ReadSave()->setup) << "the retry wrote what the failed save had lost";
}

TEST_F(ShellScenario, ADataDirectoryThatCannotBeWrittenIsShownFromTheStart) {
    std::ofstream(dataDir->Path() / "file") << "x";
    game.reset();
    Initializer::initialized = false;
    Database::firstLoad = false;
    Options o;
    o.dataDir = (dataDir->Path() / "file" / "data").string();
    game = std::make_unique<GameHarness>(o);
    ASSERT_TRUE(game->StepUntil([] { return GameObject::Find("MenuPanel") && GameObject::Find("Database"); }, 10));
    game->Step();
    EXPECT_TRUE(Shown(kNotice));
    ASSERT_TRUE(game->StepUntil([] { return SceneManager::ActiveSceneName() == "System"; }, 10));
    game->Step(2);
    EXPECT_TRUE(Shown(kNotice)) << "the notice outlives the scene change";
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play")) << "the menu works under it";
}

// On screen: a red strip along the bottom edge with its text, as the renderer draws it.
TEST_F(ShellScenario, TheNoticeIsDrawnAlongTheBottomEdge) {
    std::ofstream(dataDir->Path() / "file") << "x";
    Options o;
    o.dataDir = (dataDir->Path() / "file" / "data").string();
    o.windowed = true;
    o.keepFrames = true;
    Game real(o);
    std::string error;
    if (!real.Start(error)) GTEST_SKIP() << "no GL context here: " << error;
    RenderModule* render = RenderModule::Current();
    if (!render || !render->HasGl()) GTEST_SKIP() << "no GL context here";
    // The first boot step creates the service; only the frames after it are looked at.
    for (int i = 0; i < 600 && !GameObject::Find("Database"); ++i) real.Frame();
    real.Frame();
    real.Frame();
    const FramePixels f = render->ReadPixels();
    TempDir temp;
    EXPECT_TRUE(render->WriteScreenshot((ShotDir(temp) / "SaveNotice.png").string(), error)) << error;
    const float scale = f.height / 360.0f;  // window pixels per reference unit
    const int left = f.width / 2 - static_cast<int>(140 * scale), middle = f.height - static_cast<int>(17 * scale);
    EXPECT_TRUE(Near(f.At(left, middle), Color(0.55f, 0.16f, 0.12f), 3)) << "the strip's left end";
    EXPECT_FALSE(Near(f.At(left - static_cast<int>(10 * scale), middle), Color(0.55f, 0.16f, 0.12f), 30))
        << "the strip is small";
    int light = 0;  // the letters
    for (int x = left; x < f.width - left; ++x) light += f.At(x, middle)[0] > 200 && f.At(x, middle)[2] > 180;
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace kal::test
