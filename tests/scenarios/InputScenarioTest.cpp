// The input service in the real game: the boot leaves touch as the source, and a key or a
// finger switches it the way a player would.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/shell/Initializer.h"
#include "support/GameHarness.h"

namespace kal::test {
namespace {

TEST(InputScenario, TheBootStartsOnTouchAndAKeyOrAFingerSwitchesTheSource) {
    Initializer::initialized = false;
    Database::firstLoad = false;
    Database::data = Data{};
    Constants::Reset();
    InputInject::ResetAll();
    GameHarness g;
    ASSERT_TRUE(g.StepUntil([] { return GameObject::Find("InputManager") != nullptr; }, 10));
    g.Step(2);
    auto* im = GameObject::Find("InputManager")->GetComponent<InputManager>();
    ASSERT_TRUE(im->inputType.has_value());
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    EXPECT_NE(GameObject::Find("Touch"), nullptr);

    InputInject::KeyDown("left shift");
    g.Step(2);
    EXPECT_EQ(*im->inputType, InputManager::kKeyboard);
    EXPECT_EQ(GameObject::Find("Touch"), nullptr);  // messages to the touch controls now go nowhere
    EXPECT_TRUE(im->button9Stay);
    InputInject::KeyUp("left shift");
    g.Step(2);
    EXPECT_FALSE(im->button9Stay);

    InputInject::TouchDown(0, {20, 20});
    g.Step();
    EXPECT_EQ(*im->inputType, InputManager::kTouch);
    EXPECT_NE(GameObject::Find("Touch"), nullptr);
    InputInject::TouchUp(0, {20, 20});
    g.Step(2);
}

}  // namespace
}  // namespace kal::test
