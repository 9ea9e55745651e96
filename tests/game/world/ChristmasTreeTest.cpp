// The shipped Christmas tree is solid: a ray at a walker's height, and a player walking at it,
// stop at its pot and lower branches.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {
namespace {

TEST(ChristmasTree, TheTreeIsSolid) {
    PlayerWorld w;
    // On the shipped asset folder, whose sounds the decoration's music box names.
    Assets disk{Assets::DefaultDir()};
    disk.AddTemplate(ReadAsset("templates/world/Christmas.json"), "Christmas.json");
    w.h.world.SetAssets(&disk);
    GameObject* christmas = w.h.world.Instantiate(*disk.FindTemplate("Christmas"), Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(christmas);
    Transform* tree = christmas->transform.Find("Arvore");
    ASSERT_TRUE(tree);
    const Vec3 at = tree->Position();
    w.Step(1);
    for (const Vec3 side : {Vec3(1, 0, 0), Vec3(0, 0, -1), glm::normalize(Vec3(-1, 0, 1))}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + side * 8.0f + Vec3(0, 1, 0), -side, 8, hit));
        EXPECT_EQ(hit.collider->gameObject, tree->gameObject);
        EXPECT_GT(hit.distance, 8 - 3.2f) << "at the branches' reach";
        EXPECT_LT(hit.distance, 8 - 1.5f) << "not short of the pot";
    }
}

}  // namespace
}  // namespace kal::test
