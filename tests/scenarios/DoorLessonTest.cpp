// The door lesson of the touch controls reaches the save file, so a returning player's doors open
// by themselves.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"

namespace kal::test {
namespace {

TEST_F(ShellScenario, TheDoorLessonIsSavedAndKeptAfterARestart) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.wellcomePanel = true;
    });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    std::vector<DoorTrigger*> doors;
    for (GameObject* root : World::Current()->RootObjects())
        for (DoorTrigger* d : root->GetComponentsInChildren<DoorTrigger>()) doors.push_back(d);
    ASSERT_FALSE(doors.empty()) << "the city has walk-in shops with doors";
    GameObject* door = doors.front()->gameObject;
    GameObject* player = GameObject::Find("Player");
    ASSERT_TRUE(player);

    // Walk up to the door from its front: the touch controls offer button 8, the door stays shut.
    player->transform.SetPosition(door->transform.Position() + door->transform.Forward() * 1.2f + Vec3(0, 1, 0));
    game->Advance(0.5);
    Transform* leaf = door->transform.Find(DoorTrigger::kLeaf);
    ASSERT_TRUE(leaf);
    const float shut = leaf->LocalEulerAngles().y;
    ASSERT_TRUE(Shown("Touch/Button8")) << "button 8 is offered at the door";
    Tap("Touch/Button8/Button");
    game->Advance(1.5);
    EXPECT_GT(std::abs(leaf->LocalEulerAngles().y - shut), 30.0f) << "the press opens the door";

    const std::optional<Data> saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->doorButton) << "the lesson is in the file at once";

    // A new run of the program reads it back: doors open without waiting for button 8.
    BootToMenu();
    EXPECT_TRUE(Database::data.doorButton);
}

}  // namespace
}  // namespace kal::test
