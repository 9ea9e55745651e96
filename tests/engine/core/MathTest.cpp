// The 3D conventions: left-handed frames, Euler Z-X-Y in degrees, blends, look rotation.
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "support/Harness.h"

namespace kal {
namespace {

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Math, EulerTurnsTheAxesOfALeftHandedFrame) {
    struct Case {
        Vec3 euler, in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw right: forward becomes right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch down: forward points down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll: right becomes up
        {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
        // Z first, then X, then Y: roll 90 then yaw 90 takes right to up.
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // Pitch then yaw: forward goes down first, the yaw cannot move it.
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        // ...and up to left first, which the yaw then turns forward.
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVec(math::Euler(c.euler) * c.in, c.out);
    }
}

TEST(Math, EulerRoundTripsReadBackInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},  {-10, -20, -30}, {0, 150, 0},
                          {45, 300, 10}, {80, 10, 350}, {0, -90, 0},     {359.5f, 0.5f, 180}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const Vec3 back = math::EulerAngles(math::Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
        // Same rotation, even where the triple differs.
        const Quat a = math::Euler(e), b = math::Euler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5);
    }
    ExpectVec(math::EulerAngles(math::Euler(-10, -20, -30)), {350, 340, 330}, 1e-3f);
    ExpectVec(math::EulerAngles(math::Euler(0, -90, 0)), {0, 270, 0}, 1e-3f);
}

TEST(Math, BlendsClampTheirFactor) {
    EXPECT_FLOAT_EQ(math::Blend(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(math::Blend(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(math::Blend(2, 4, 7), 4);
    const Quat a = math::Euler(0, 0, 0), b = math::Euler(0, 90, 0);
    EXPECT_NEAR(math::EulerAngles(math::RotationBlend(a, b, 0.5f)).y, 45, 1e-3);
    EXPECT_NEAR(math::EulerAngles(math::RotationBlend(a, b, 3)).y, 90, 1e-3);
    EXPECT_NEAR(math::EulerAngles(math::RotationBlend(a, b, -3)).y, 0, 1e-3);
    // Takes the short way even when the quaternions have opposite signs.
    EXPECT_NEAR(math::EulerAngles(math::RotationBlend(a, -b, 0.5f)).y, 45, 1e-3);
}

TEST(Math, LookRotationTurnsForwardAlongTheDirectionWithWorldUp) {
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}, {3, 0, 4}};
    for (const Vec3& d : dirs) {
        const Quat q = math::LookRotation(d);
        ExpectVec(q * Vec3(0, 0, 1), glm::normalize(d), 1e-3f);
        EXPECT_NEAR((q * Vec3(1, 0, 0)).y, 0, 1e-3);  // no roll
    }
    EXPECT_NEAR(math::EulerAngles(math::LookRotation({1, 0, 0})).y, 90, 1e-3);
    ExpectVec(math::LookRotation({0, 0, 0}) * Vec3(0, 0, 1), {0, 0, 1});
    ExpectVec(math::LookRotation({0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0});
}

TEST(Math, LengthClampAndDirectionsIntoAnObjectsFrame) {
    ExpectVec(math::ClampLength(Vec3(3, 0, 4), 1), {0.6f, 0, 0.8f});
    ExpectVec(math::ClampLength(Vec3(0.3f, 0, 0.4f), 1), {0.3f, 0, 0.4f});
    test::Harness h;
    GameObject* go = h.world.CreateObject("Bike");
    go->transform.SetEulerAngles({0, 90, 0});
    go->transform.SetLocalScale({2, 2, 2});
    // World +X is the bike's forward; scale does not stretch directions.
    ExpectVec(go->transform.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectVec(go->transform.TransformPoint({0, 0, 1}), {2, 0, 0});
}

TEST(TransformHierarchy, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    test::Harness h;
    GameObject* bike = h.world.CreateObject("Bike");
    bike->transform.SetPosition({10, 0, 0});
    bike->transform.SetEulerAngles({0, 90, 0});
    GameObject* player = h.world.CreateObject("Player");
    player->transform.SetPosition({10, 1, 5});
    player->transform.SetParent(&bike->transform, true);
    ExpectVec(player->transform.Position(), {10, 1, 5});
    ExpectVec(player->transform.LocalPosition(), {-5, 1, 0});
    player->transform.SetParent(nullptr, true);
    ExpectVec(player->transform.Position(), {10, 1, 5});

    GameObject* cam = h.world.CreateObject("Cam");
    cam->transform.SetLocalPosition({0, 2, -4});
    cam->transform.SetParent(&bike->transform, false);
    ExpectVec(cam->transform.LocalPosition(), {0, 2, -4});
    ExpectVec(cam->transform.Position(), {6, 2, 0});
    // Moving the parent moves the child and bumps its world version.
    const uint64_t v = cam->transform.WorldVersion();
    bike->transform.SetPosition({0, 0, 0});
    EXPECT_NE(cam->transform.WorldVersion(), v);
    ExpectVec(cam->transform.Position(), {-4, 2, 0});
}

TEST(TransformHierarchy, SiblingIndexOrdersChildren) {
    test::Harness h;
    GameObject* root = h.world.CreateObject("Touch");
    std::vector<GameObject*> kids;
    for (const char* n : {"A", "B", "C", "D"}) kids.push_back(h.world.CreateObject(n, &root->transform));
    kids[3]->transform.SetSiblingIndex(0);
    kids[0]->transform.SetAsLastSibling();
    std::string order;
    for (Transform* t : root->transform.Children()) order += t->gameObject->name;
    EXPECT_EQ(order, "DBCA");
    EXPECT_EQ(kids[2]->transform.GetSiblingIndex(), 2);
    // Deactivating a parent deactivates the subtree without touching own flags.
    root->SetActive(false);
    EXPECT_FALSE(kids[1]->ActiveInHierarchy());
    EXPECT_TRUE(kids[1]->ActiveSelf());
}

}  // namespace
}  // namespace kal
