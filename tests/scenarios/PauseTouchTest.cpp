// The pause panel opened and closed with the on-screen controls, at every phase of the frames
// against the physics steps: a tap opens it once, and Continue closes it for good.
#include "ShellFixture.h"

namespace kal::test {
namespace {

TEST_F(ShellScenario, ATouchPauseOpensOnceAndContinueClosesItForGood) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.wellcomePanel = true;
        d.button2Info = true;
    });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    game->Advance(0.5);
    ASSERT_TRUE(GameObject::Find("Touch")) << "touch is the source after the boot";
    // At 60 frames a second and 50 physics steps, one frame in six has no step: the press then
    // reads as Down in two frames. Twelve pauses cover every phase twice.
    for (int attempt = 0; attempt < 12; ++attempt) {
        SCOPED_TRACE(attempt);
        game->Step(1 + attempt % 6);
        Tap("InputManager/Touch/Button2");
        ASSERT_TRUE(game->StepUntil([] { return GameObject::Find("ProfilePanel") != nullptr; }, 1));
        game->Advance(0.3);
        Tap("SystemManager/ProfilePanel/Panel/Buttons1/Continue");
        game->Advance(0.6);
        EXPECT_FALSE(GameObject::Find("ProfilePanel")) << "opened again after Continue";
        EXPECT_EQ(Time::timeScale, 1);
        if (GameObject::Find("ProfilePanel")) {
            Tap("SystemManager/ProfilePanel/Panel/Buttons1/Continue");
            game->Advance(0.6);
        }
    }
}

}  // namespace
}  // namespace kal::test
