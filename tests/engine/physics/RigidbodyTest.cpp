#include "PhysicsFixture.h"

namespace kal::test {
namespace {

TEST_F(PhysicsTest, BoxFallsAndComesToRestOnTheGround) {
    Ground();
    Rigidbody* rb = DynamicBox("Crate", Vec3(0, 3, 0), Vec3(1, 1, 1), 10);
    Steps(10);
    EXPECT_LT(rb->transform->Position().y, 2.9f);
    EXPECT_LT(rb->Velocity().y, -1.0f);
    Seconds(3);
    EXPECT_NEAR(rb->transform->Position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
    EXPECT_NEAR(rb->transform->Position().x, 0, 0.01f);
}

TEST_F(PhysicsTest, CollidersOnChildrenJoinTheBodyAndMoveWithIt) {
    Ground();
    GameObject* car = Object("Car", Vec3(0, 2, 0));
    GameObject* part = Object("Part", Vec3(0, -0.5f, 0), Vec3(0), &car->transform);
    part->AddComponent<BoxCollider>()->size = Vec3(2, 1, 2);
    car->AddComponent<Rigidbody>()->mass = 5;
    Seconds(2);
    // The child box (bottom at local -1) rests on the ground, carrying its parent.
    EXPECT_NEAR(car->transform.Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(part->transform.Position().y, 0.5f, 0.03f);
    EXPECT_EQ(part->GetComponent<BoxCollider>()->AttachedRigidbody(), car->GetComponent<Rigidbody>());
}

// Each lock against a push that would turn or move the body in every way.
TEST_F(PhysicsTest, RotationLocksHoldUnderAPush) {
    struct Case {
        RigidbodyConstraints lock;
        bool rollFree, yawFree, pitchFree, moves;
    };
    const Case cases[] = {
        {RigidbodyConstraints::None, true, true, true, true},
        {RigidbodyConstraints::FreezeRotationZ, false, true, true, true},
        {RigidbodyConstraints::FreezeRotation, false, false, false, true},
        {RigidbodyConstraints::FreezeAll, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.lock));
        // Turned 90 degrees about Y first: the roll lock must follow the body's own Z axis.
        GameObject* go = Object("Body", Vec3(0, 10, 0), Vec3(0, 90, 0));
        go->AddComponent<BoxCollider>()->size = Vec3(1, 0.5f, 2);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->constraints = c.lock;
        auto* hook = go->AddComponent<FixedHook>();
        hook->fn = [rb] {
            rb->AddTorque(rb->transform->TransformDirection(Vec3(3, 3, 3)));
            rb->AddForce(Vec3(5, 0, 0));
        };
        Steps(25);
        const Vec3 w = rb->transform->InverseTransformDirection(rb->AngularVelocity());
        EXPECT_EQ(std::fabs(w.z) > 0.1f, c.rollFree) << w.z;
        EXPECT_EQ(std::fabs(w.y) > 0.1f, c.yawFree) << w.y;
        EXPECT_EQ(std::fabs(w.x) > 0.1f, c.pitchFree) << w.x;
        EXPECT_EQ(std::fabs(rb->transform->Position().x) > 0.1f, c.moves);
        h.world.Destroy(go);
        Steps(1);
    }
}

TEST_F(PhysicsTest, VelocityIsReadAndWrittenAndCodeMovesTeleportTheBody) {
    Rigidbody* rb = DynamicBox("Puck", Vec3(0, 5, 0), Vec3(1, 1, 1));
    rb->useGravity = false;
    rb->SetVelocity(Vec3(2, 0, 0));
    EXPECT_EQ(rb->Velocity(), Vec3(2, 0, 0));
    Seconds(1);
    EXPECT_NEAR(rb->transform->Position().x, 2, 0.05f);
    // Moved by code: the body jumps there and keeps its velocity.
    rb->transform->SetPosition(Vec3(-10, 5, 0));
    Seconds(0.5f);
    EXPECT_NEAR(rb->transform->Position().x, -9, 0.05f);
    EXPECT_NEAR(rb->Velocity().x, 2, 1e-3f);
    // Re-parented under a moved object (world pose not kept): the body follows the new parent.
    GameObject* holder = Object("Holder", Vec3(30, 0, 0));
    rb->transform->SetParent(&holder->transform, false);
    rb->SetVelocity(Vec3(0));
    Steps(1);
    EXPECT_NEAR(rb->transform->Position().x, 30 + (-9), 0.05f);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vec3(21, 20, 0), Vec3(0, -1, 0), 30, hit));
    EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(PhysicsTest, KinematicBodyFollowsCodeAndPushesDynamicOnes) {
    Ground();
    GameObject* pusher = Object("Pusher", Vec3(-3, 0.5f, 0));
    pusher->AddComponent<BoxCollider>()->size = Vec3(1, 1, 3);
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    Rigidbody* crate = DynamicBox("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 1);
    auto* hook = pusher->AddComponent<FixedHook>();
    hook->fn = [kin] { kin->MovePosition(kin->transform->Position() + Vec3(0.05f, 0, 0)); };
    Seconds(2);  // 2.5 units per second for 2 s
    EXPECT_NEAR(pusher->transform.Position().x, 2, 0.1f);
    EXPECT_NEAR(pusher->transform.Position().y, 0.5f, 1e-4f);
    EXPECT_GT(crate->transform->Position().x, 2.5f);
}

TEST_F(PhysicsTest, ConstraintsAreReadFromSceneDataByName) {
    RigidbodyConstraints c;
    EXPECT_TRUE(ParseRigidbodyConstraints("FreezeRotationZ", c));
    EXPECT_EQ(c, RigidbodyConstraints::FreezeRotationZ);
    EXPECT_FALSE(ParseRigidbodyConstraints("freeze", c));
    FieldContext ctx;
    const FieldInfo* f = TypeOf<Rigidbody>().FindField("constraints");
    ASSERT_NE(f, nullptr);
    Rigidbody rb;
    EXPECT_EQ(f->read(rb, Json("FreezeAll"), ctx), "");
    EXPECT_EQ(rb.constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_NE(f->read(rb, Json(3), ctx), "");
}

// Scenery boxes that code changes after the city is built, for own boxes and for those shared
// with their region's other scenery: a shelf a crate sleeps on, disabled, lets it fall; a gate
// moved up by code lets a rolling crate through where it stood, and stops it where it went.
TEST_F(PhysicsTest, SceneryChangedByCodeMovesWhatRestsOnOrRunsIntoIt) {
    for (const bool scenery : {false, true}) {
        SCOPED_TRACE(scenery ? "scenery" : "own boxes");
        BoxCollider* ground = Ground();
        BoxCollider* shelf = StaticBox("Shelf", Vec3(0, 1, 0), Vec3(2, 0.2f, 2));
        BoxCollider* gate = StaticBox("Gate", Vec3(10, 1, 0), Vec3(0.2f, 2, 4));
        for (BoxCollider* b : {ground, shelf, gate}) b->gameObject->isStatic = scenery;
        Rigidbody* crate = DynamicBox("Crate", Vec3(0, 1.7f, 0), Vec3(1, 1, 1), 10);
        Seconds(3);
        ASSERT_NEAR(crate->transform->Position().y, 1.6f, 0.03f) << "resting on the shelf";
        shelf->SetEnabled(false);
        Seconds(2);
        EXPECT_NEAR(crate->transform->Position().y, 0.5f, 0.03f) << "fell to the ground";

        // Sliding on the ground, a push of 6 units/s carries the crate about 3.7 units.
        crate->transform->SetPosition(Vec3(8.5f, 0.5f, 0));
        crate->SetVelocity(Vec3(6, 0, 0));
        Seconds(3);
        EXPECT_LT(crate->transform->Position().x, 10 - 0.1f - 0.5f + 0.05f) << "stopped by the closed gate";
        gate->transform->SetPosition(Vec3(10, 3.5f, 0));
        crate->SetVelocity(Vec3(6, 0, 0));
        Seconds(3);
        EXPECT_GT(crate->transform->Position().x, 11) << "through where the gate stood";
        gate->transform->SetPosition(Vec3(crate->transform->Position().x + 3, 1, 0));
        crate->SetVelocity(Vec3(6, 0, 0));
        Seconds(3);
        EXPECT_LT(crate->transform->Position().x, gate->transform->Position().x - 0.1f - 0.5f + 0.05f)
            << "stopped where the gate went";
        for (BoxCollider* b : {ground, shelf, gate}) h.world.Destroy(b->gameObject);
        h.world.Destroy(crate->gameObject);
        Steps(1);
    }
}

}  // namespace
}  // namespace kal::test
