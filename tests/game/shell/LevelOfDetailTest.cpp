// The level-of-detail pass on the shipped motorbike templates: far from the player the six model
// parts it knows switch their meshes off, near they are back.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/shell/SystemManager.h"
#include "tests/game/vehicles/MotorbikeWorld.h"

namespace kal::test {
namespace {

TEST(LevelOfDetail, EveryShippedBikeHidesItsSixPartsFarAwayAndShowsThemNear) {
    const char* const parts[] = {
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Chassi",
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Steer",
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/SuspensionFront",
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/SuspensionBack",
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/Bone.005/WheelFront",
        "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/Bone.002/WheelBack",
    };
    for (const char* name : {"MT1", "MT2", "MT3", "BCM1", "MT001Delivery", "Motorbike2Delivery"}) {
        SCOPED_TRACE(name);
        MotorbikeWorld w;
        Motorbike* b = w.Spawn(name, MotorbikeWorld::kOpen);
        w.SpawnPlayer(MotorbikeWorld::kOpen + Vec3(3, 0.5f, 0));
        w.playerObject->tag = "Player";
        auto* sm = w.h.world.CreateObject("SystemManager")->AddComponent<SystemManager>();
        sm->player = w.playerObject;
        for (const char* path : parts) {
            Transform* part = b->transform->Find(path);
            ASSERT_TRUE(part) << path;
            ASSERT_TRUE(part->gameObject->GetComponent<MeshRenderer>()) << path << " carries the mesh";
        }
        auto shown = [&] {
            int n = 0;
            for (const char* path : parts)
                n += b->transform->Find(path)->gameObject->GetComponent<MeshRenderer>()->Enabled();
            return n;
        };
        w.playerObject->transform.SetPosition(MotorbikeWorld::kOpen + Vec3(40, 0.5f, 0));
        sm->LevelOfDetail();
        EXPECT_EQ(shown(), 0) << "far away";
        w.playerObject->transform.SetPosition(MotorbikeWorld::kOpen + Vec3(5, 0.5f, 0));
        sm->LevelOfDetail();
        EXPECT_EQ(shown(), 6) << "near";
    }
}

}  // namespace
}  // namespace kal::test
