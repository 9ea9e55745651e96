// Light halos: facing away from the camera, sized by distance within their limits, flickering.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/BightLight.h"
#include "support/Harness.h"

namespace kal {
namespace {

class HaloWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents();
        GameObject* cam = h.world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform.SetPosition({1, 2, 3});
        camera = cam;
    }
    void TearDown() override {
        Random::SetSource({});
        h.world.DestroyAll();
    }
    BightLight* Halo(Vec3 at, float size, float min, float max) {
        GameObject* go = h.world.CreateObject("Halo");
        go->transform.SetPosition(at);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        auto* halo = go->AddComponent<BightLight>();
        halo->size = size, halo->min = min, halo->max = max;
        return halo;
    }

    test::Harness h;
    GameObject* camera = nullptr;
};

TEST_F(HaloWorld, ScaleGrowsWithDistanceWithinItsLimits) {
    struct Case {
        float distance;
        float scale;
    } cases[] = {{20, 3}, {100, 7.5f}, {0.5f, 0.15f}, {50, 7.5f}, {5, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.distance));
        const Vec3 dir = glm::normalize(Vec3(2, 1, -3));
        BightLight* halo = Halo(camera->transform.Position() + dir * c.distance, 1.5f, 0.1f, 5);
        h.Step();
        const Vec3 s = halo->transform->LocalScale();
        EXPECT_NEAR(s.x, c.scale, 1e-4f);
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.x, s.z);
        EXPECT_NEAR(glm::length(halo->transform->Forward() - dir), 0.0f, 1e-4f) << "faces away from the camera";
    }
}

// A halo follows the camera once the camera moved by more than a small share of its distance,
// or the halo itself moved; smaller steps leave it as it is (its size is then off by less than
// that share, and a turn of a tenth of a degree does not show).
TEST_F(HaloWorld, FollowsTheCameraOnceItMovedVisibly) {
    BightLight* near = Halo({1, 2, 13}, 1.5f, 0.1f, 5);   // 10 units ahead
    BightLight* far = Halo({1, 2, 1003}, 1.5f, 0.1f, 5);  // 1,000 units ahead
    h.Step();
    const Quat nearTurn = near->transform->Rotation(), farTurn = far->transform->Rotation();
    camera->transform.SetPosition({1.5f, 2, 3});  // 0.5 units aside: 5 % of the near one's distance
    h.Step();
    EXPECT_NE(near->transform->Rotation(), nearTurn) << "turned to the camera";
    EXPECT_NEAR(glm::length(near->transform->Forward() - glm::normalize(Vec3(-0.5f, 0, 10))), 0, 1e-4f);
    EXPECT_EQ(far->transform->Rotation(), farTurn) << "0.05 % of its distance: left as it was";
    camera->transform.SetPosition({4, 2, 3});  // 3 units aside
    h.Step();
    EXPECT_NEAR(glm::length(far->transform->Forward() - glm::normalize(Vec3(-3, 0, 1000))), 0, 1e-5f);
    far->transform->SetPosition({4, 2, 1500});
    h.Step();
    EXPECT_NEAR(glm::length(far->transform->Forward() - Vec3(0, 0, 1)), 0, 1e-5f) << "moved itself";
    EXPECT_NEAR(far->transform->LocalScale().x, 7.5f, 1e-4f);
}

TEST_F(HaloWorld, ZeroOrNegativeSettingsTakeTheirDefaults) {
    BightLight* halo = Halo({1, 2, 23}, 0, 0, -1);
    h.Step();
    EXPECT_EQ(halo->size, 1.5f);
    EXPECT_EQ(halo->min, 0.1f);
    EXPECT_EQ(halo->max, 5.0f);
    EXPECT_NEAR(halo->transform->LocalScale().x, 3.0f, 1e-4f);
    BightLight* kept = Halo({1, 2, 23}, 2, 0.3f, 4);
    h.Step();
    EXPECT_EQ(kept->size, 2.0f);
    EXPECT_EQ(kept->min, 0.3f);
    EXPECT_EQ(kept->max, 4.0f);
}

TEST_F(HaloWorld, FlickersWithARandomOpacityOnItsOwnMaterial) {
    // Every draw gives 0.25: first flicker after 0.25 s, then every 0.25 s, opacity 0.25.
    int draws = 0;
    Random::SetSource([&] {
        ++draws;
        return 0.25;
    });
    BightLight* halo = Halo({1, 2, 23}, 1.5f, 0.1f, 5);
    GameObject* other = h.world.CreateObject("Other");
    other->AddComponent<MeshFilter>();
    auto* otherRenderer = other->AddComponent<MeshRenderer>();
    h.Step();
    EXPECT_EQ(draws, 2) << "the first delay and the interval";
    h.Advance(1.05);
    const Color c = halo->GetComponent<MeshRenderer>()->SharedMaterial()->color;
    EXPECT_NEAR(c.a, 0.25f, 1e-6f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_GE(draws, 2 + 4);
    EXPECT_EQ(otherRenderer->SharedMaterial()->color.a, 1.0f) << "the shared material is left alone";
}

}  // namespace
}  // namespace kal
