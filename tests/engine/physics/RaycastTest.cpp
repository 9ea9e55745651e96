#include "PhysicsFixture.h"

namespace kal::test {
namespace {

TEST_F(PhysicsTest, RayHitsTheNearestColliderAndHonoursItsOptions) {
    Ground();
    BoxCollider* near = StaticBox("Near", Vec3(0, 1, 5), Vec3(2, 2, 2));  // face at z = 4
    StaticBox("Far", Vec3(0, 1, 10), Vec3(2, 2, 2));                      // face at z = 9
    BoxCollider* zone = StaticBox("Zone", Vec3(0, 1, 2), Vec3(2, 2, 2));  // trigger, face at z = 1
    zone->isTrigger = true;
    Rigidbody* crate = DynamicBox("Crate", Vec3(0, 1, 7), Vec3(1, 1, 1));  // face at z = 6.5
    crate->useGravity = false;

    struct Case {
        const char* what;
        RaycastOptions options;
        float reach;
        const char* hits;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"triggers count by default", {}, 100, "Zone", 1},
        {"through triggers when told", {.hitTriggers = false}, 100, "Near", 4},
        {"out of reach", {.hitTriggers = false}, 3.9f, nullptr, 0},
        {"ignoring a collider", {.hitTriggers = false, .ignoreCollider = near}, 100, "Crate", 6.5f},
        {"ignoring a body", {.hitTriggers = false, .ignoreBody = crate, .ignoreCollider = near}, 100, "Far", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 2), c.reach, hit, c.options);
        ASSERT_EQ(got, c.hits != nullptr);
        if (!got) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        EXPECT_EQ(hit.collider->Name(), c.hits);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    }
    // Straight down onto the ground; a body's collider reports its body.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 0), Vec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.collider->Name(), "Ground");
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 7), Vec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.rigidbody, crate);
}

// Scenery marked static is synced from the list of what moved: a move, its own or its parent's,
// shows in the next query; fields set right after adding the collider take effect too.
TEST_F(PhysicsTest, StaticSceneryIsSeenWhereItMoved) {
    GameObject* block = Object("Block", Vec3(0, 0, 20));
    block->isStatic = true;
    GameObject* wall = Object("Wall", Vec3(0, 0, -10), Vec3(0), &block->transform);
    wall->isStatic = true;
    wall->AddComponent<BoxCollider>()->size = Vec3(4, 4, 2);  // face at z = 9
    Steps(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 50, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-3f) << "the size set after adding the collider";
    block->transform.SetPosition(Vec3(0, 0, 15));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 50, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-3f) << "moved with its parent";
    Steps(1);
    wall->transform.SetLocalPosition(Vec3(0, 0, 0));
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 50, hit));
    EXPECT_NEAR(hit.distance, 14, 1e-3f) << "moved on its own, then a step";
}

// Boxes of static scenery share one Bullet object per region; each still answers for itself:
// rays name the box they hit, a disabled or destroyed one is gone, bodies rest on them and the
// walking capsule is stopped by them.
TEST_F(PhysicsTest, StaticSceneryBoxesAnswerOneByOne) {
    auto scenery = [&](const char* name, Vec3 pos, Vec3 size) {
        BoxCollider* box = StaticBox(name, pos, size);
        box->gameObject->isStatic = true;
        return box;
    };
    scenery("Floor", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
    BoxCollider* near = scenery("Near", Vec3(0, 1, 5), Vec3(2, 2, 2));
    scenery("Far", Vec3(0, 1, 10), Vec3(2, 2, 2));
    scenery("Wall", Vec3(0, 1, -3), Vec3(6, 2, 1));  // faces at z = -2.5 and -3.5
    scenery("Elsewhere", Vec3(600, 1, 0), Vec3(2, 2, 2));
    Rigidbody* crate = DynamicBox("Crate", Vec3(3, 2, 0), Vec3(1, 1, 1));
    CharacterController* walker = h.world.CreateObject("Walker")->AddComponent<CharacterController>();
    walker->transform->SetPosition(Vec3(0, 1.05f, 0));
    Seconds(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 4, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_TRUE(Physics::Raycast(Vec3(600, 5, 0), Vec3(0, -1, 0), 50, hit));
    EXPECT_EQ(hit.collider->Name(), "Elsewhere");
    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, hit));
    EXPECT_EQ(hit.collider->Name(), "Far");
    h.world.Destroy(hit.collider->gameObject);
    Steps(1);
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, hit));
    EXPECT_NEAR(crate->transform->Position().y, 0.5f, 0.05f) << "rests on the floor";
    for (int i = 0; i < 60; ++i) {
        walker->Move(Vec3(0, -0.2f, -0.1f));
        Steps(1);
    }
    EXPECT_GT(walker->transform->Position().z, -2.5f + walker->radius - 0.05f) << "stopped by the wall";
    EXPECT_TRUE(walker->IsGrounded());
}

TEST_F(PhysicsTest, RaySeesCollidersThatCodeMovedDisabledOrDestroyed) {
    BoxCollider* box = StaticBox("Box", Vec3(0, 0, 5), Vec3(1, 1, 1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    // Moved by code, resized at run time: the next query sees it at once.
    box->transform->SetPosition(Vec3(0, 0, 3));
    box->size = Vec3(1, 1, 2);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    EXPECT_NEAR(hit.distance, 2, 1e-3f);
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    // Destroyed: gone from queries at once, before the end of the frame removes it.
    h.world.Destroy(box->gameObject);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    // A ray starting inside a box passes out of it (a rider's check from inside the vehicle's box).
    StaticBox("Shell", Vec3(0), Vec3(2, 2, 2));
    StaticBox("Beyond", Vec3(0, 0, 6), Vec3(2, 2, 2));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
    EXPECT_EQ(hit.collider->Name(), "Beyond");
    // Degenerate input finds nothing instead of failing.
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0), 10, hit));
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), -1, hit));
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(NAN, 0, 1), 10, hit));
}

TEST_F(PhysicsTest, StaticMeshColliderIsHitOnItsTriangles) {
    GameObject* go = Object("Ramp", Vec3(0, 0, 0));
    auto* mesh = go->AddComponent<MeshCollider>();
    // A ramp: one quad rising from y = 0 at z = 0 to y = 2 at z = 4.
    mesh->SetMesh({{-2, 0, 0}, {2, 0, 0}, {2, 2, 4}, {-2, 2, 4}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 2), Vec3(0, -1, 0), 20, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
    // A triangle naming a missing vertex drops the mesh with an error, nothing worse.
    log::SetQuiet(true);
    const int errors = log::ErrorCount();
    mesh->SetMesh({{0, 0, 0}}, {0, 1, 2});
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 2), Vec3(0, -1, 0), 20, hit));
    EXPECT_EQ(log::ErrorCount(), errors + 1);
    log::SetQuiet(false);
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// Short rays onto the top of large boxes (the city's ground is 340 x 440, a big map more): exact
// to a millimetre whatever the size, straight down and slanting, on turned boxes too, and never
// missing; the same for boxes of static scenery, which share one Bullet object per region with
// their neighbours (a box buried in the slab here, which rays reach only after the slab's top).
TEST_F(PhysicsTest, RaysOntoLargeBoxesAreExactAndNeverMiss) {
    const struct {
        Vec3 size;
        float yaw;
    } boxes[] = {{{340, 1, 440}, 0}, {{2000, 1, 2000}, 0}, {{10000, 1, 10000}, 0}, {{3000, 20, 800}, 30}};
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (const bool scenery : {false, true})
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(scenery ? "scenery " : "") + std::to_string(b.size.x));
            BoxCollider* box = StaticBox("Big", Vec3(13, -b.size.y / 2 + 0.7f, -4), b.size, Vec3(0, b.yaw, 0));
            box->gameObject->isStatic = scenery;
            BoxCollider* buried = StaticBox("Buried", Vec3(20, 0.3f, -4), Vec3(4, 0.4f, 30));
            buried->gameObject->isStatic = scenery;
            Steps(1);
            const float top = 0.7f;
            float worst = 0;
            int misses = 0;
            for (int i = 0; i < 400; ++i) {
                // Anywhere over the inner nine tenths of the top face (box frame), from 0.2 to 1.2 above.
                const Vec3 local((next() - 0.5f) * 0.9f * b.size.x, 0, (next() - 0.5f) * 0.9f * b.size.z);
                const Vec3 at = Vec3(13, 0, -4) + Vec3(math::Euler(0, b.yaw, 0) * local);
                const float above = 0.2f + next();
                const Vec3 from(at.x, top + above, at.z);
                const Vec3 dir = i % 2 ? Vec3(0, -1, 0) : glm::normalize(Vec3(next() - 0.5f, -2, next() - 0.5f));
                RaycastHit hit;
                if (!Physics::Raycast(from, dir, 3, hit)) {
                    ++misses;
                    continue;
                }
                EXPECT_EQ(hit.collider, box);
                worst = std::max(worst, std::abs(hit.point.y - top));
                worst = std::max(worst, std::abs(hit.distance - above / -dir.y));
                EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
            }
            EXPECT_EQ(misses, 0);
            EXPECT_LT(worst, 0.001f);
            // From inside the box a ray does not hit it.
            EXPECT_FALSE(Physics::Raycast(Vec3(13, top - 0.1f, -4), Vec3(0, -1, 0), 0.5f));
            // A side face, from outside.
            RaycastHit side;
            const Vec3 outward = math::Euler(0, b.yaw, 0) * Vec3(1, 0, 0);
            const Vec3 edge = Vec3(13, 0, -4) + outward * (b.size.x / 2);
            ASSERT_TRUE(Physics::Raycast(edge + outward * 2.0f + Vec3(0, top - 0.3f, 0), -outward, 5, side));
            EXPECT_NEAR(side.distance, 2.0f, 0.001f);
            EXPECT_NEAR(glm::dot(side.normal, outward), 1, 1e-4f);
            h.world.Destroy(box->gameObject);
            h.world.Destroy(buried->gameObject);
            Steps(1);
        }
}

}  // namespace
}  // namespace kal::test
