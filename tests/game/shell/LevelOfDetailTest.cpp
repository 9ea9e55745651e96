// The level-of-detail pass on the shipped vehicle templates: far from the player a motorbike's
// detail parts switch their meshes off, near they are back; cars are left whole, though their
// templates carry the same kind of detail parts.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/shell/SystemManager.h"
#include "game/vehicles/Car.h"
#include "tests/game/vehicles/MotorbikeWorld.h"

namespace kal::test {
namespace {

// Each path is resolved by Transform::Find from the vehicle's root, so it has to match the
// template's hierarchy name for name. A bone renamed in one template stops the test at the ASSERT
// instead of dropping that part from the count.
const char* const kBikeParts[] = {
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Chassi",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Steer",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/SuspensionFront",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/SuspensionBack",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/Bone.005/WheelFront",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/Bone.002/WheelBack",
};
// The wheel names repeat, and only the bone above tells left from right, so the full path is
// needed to reach all four wheels.
const char* const kCarParts[] = {
    "Car1/Armature/Bone/Chassi",
    "Car1/Armature/Bone/Steer",
    "Car1/Armature/Bone/SuspensionFront",
    "Car1/Armature/Bone/SuspensionBack",
    "Car1/Armature/Bone/Bone.004/WheelFront",
    "Car1/Armature/Bone/Bone.005/WheelFront",
    "Car1/Armature/Bone/Bone.003/WheelBack",
    "Car1/Armature/Bone/Bone.006/WheelBack",
};
// What a far car still shows: its shell, its glass and its tyres.
const char* const kCarFarLook[] = {"Car1/Body", "Car1/Glass", "Car1/Armature/Bone/Bone.004",
                                   "Car1/Armature/Bone/Bone.003"};

TEST(LevelOfDetail, ShippedMotorbikesHideTheirDetailPartsFarAwayAndCarsStayWhole) {
    // The car flag picks the spawn type, the path list and the expected count for the far check.
    struct Case {
        const char* name;
        bool car;
    } cases[] = {{"MT1", false},
                 {"MT2", false},
                 {"MT3", false},
                 {"BCM1", false},
                 {"MT001Delivery", false},
                 {"Motorbike2Delivery", false},
                 {"CR1", true},
                 {"CR2", true},
                 {"CR3", true},
                 {"car1Delivery", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each template keeps the previous vehicle, player and manager out of the
        // next case.
        MotorbikeWorld w;
        Transform* vehicle = c.car ? w.Spawn<Car>(c.name, MotorbikeWorld::kOpen)->transform
                                   : w.Spawn(c.name, MotorbikeWorld::kOpen)->transform;
        w.SpawnPlayer(MotorbikeWorld::kOpen + Vec3(3, 0.5f, 0));
        w.playerObject->tag = "Player";
        auto* sm = w.h.world.CreateObject("SystemManager")->AddComponent<SystemManager>();
        sm->player = w.playerObject;
        // For a motorbike kept stays empty, so the shell check below compares 0 with 0 and passes.
        std::vector<MeshRenderer*> parts, kept;
        const auto list = c.car ? std::vector<const char*>(std::begin(kCarParts), std::end(kCarParts))
                                : std::vector<const char*>(std::begin(kBikeParts), std::end(kBikeParts));
        for (const char* path : list) {
            Transform* part = vehicle->Find(path);
            ASSERT_TRUE(part) << path;
            parts.push_back(part->gameObject->GetComponent<MeshRenderer>());
            // The lambda below dereferences each renderer without a check, so a null must stop the
            // test here.
            ASSERT_TRUE(parts.back()) << path << " carries the mesh";
        }
        if (c.car) {
            for (const char* path : kCarFarLook) {
                Transform* part = vehicle->Find(path);
                ASSERT_TRUE(part && part->gameObject->GetComponent<MeshRenderer>()) << path;
                kept.push_back(part->gameObject->GetComponent<MeshRenderer>());
            }
        }
        // Adds each renderer's own enabled flag as 0 or 1, which makes a partly switched set show
        // up as a number between 0 and the full count.
        auto shown = [](const std::vector<MeshRenderer*>& rs) {
            int n = 0;
            for (MeshRenderer* r : rs) n += r->Enabled();
            return n;
        };
        const int all = static_cast<int>(parts.size());
        // The offset is about 40 units, beyond the 30 up to which motorbike parts show. A
        // motorbike must then count 0 of its 6 parts, a car all 8.
        w.playerObject->transform.SetPosition(MotorbikeWorld::kOpen + Vec3(40, 0.5f, 0));
        sm->LevelOfDetail();
        EXPECT_EQ(shown(parts), c.car ? all : 0) << "far away (cars are not touched)";
        EXPECT_EQ(shown(kept), static_cast<int>(kept.size())) << "a far car keeps its shell and tyres";
        w.playerObject->transform.SetPosition(MotorbikeWorld::kOpen + Vec3(5, 0.5f, 0));
        // The same manager runs again on the renderers it has just switched off, so this checks
        // that hiding can be undone. The pass is called directly, with no world step after the
        // move.
        sm->LevelOfDetail();
        EXPECT_EQ(shown(parts), all) << "near";
    }
}

}  // namespace
}  // namespace kal::test
