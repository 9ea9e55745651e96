/*
 * Drives a capsule by hand with a stream of Move calls and checks where it ends up on flat ground,
 * at a wall, on steps, over a ledge and on slopes. Walk calls Move straight in a loop without
 * stepping the world, so in those tests the scenery stands still while the capsule travels. The
 * last test turns this round: it steps the world and never calls Move. Expected positions follow
 * from speed times seconds, less whatever an obstacle takes away.
 */
#include "PhysicsFixture.h"

namespace kal::test {
namespace {

class CharacterTest : public PhysicsTest {
protected:
    // A capsule 2 high, radius 0.5, standing with its feet at `feet`.
    CharacterController* Capsule(const Vec3& feet) {
        // The object's position is the capsule's centre, half the height of 2 above the feet;
        // Feet() subtracts the same 1, so the height must change in both places.
        GameObject* go = Object("Player", feet + Vec3(0, 1.0f, 0));
        auto* cc = go->AddComponent<CharacterController>();
        cc->height = 2;
        cc->radius = 0.5f;
        cc->stepOffset = 0.3f;
        cc->slopeLimit = 45;
        return cc;
    }
    // Walks like the game's player: on ground the horizontal velocity plus a downward push of the
    // walking speed; in the air the velocity falls with gravity 20.
    void Walk(CharacterController* cc, const Vec3& horizontal, float seconds) {
        const float dt = 1.0f / 60.0f;
        Time::deltaTime = dt;
        const float speed = glm::length(horizontal);
        // The cast drops a part frame, so 2 seconds give about 120 moves and the checks need some
        // slack.
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            // The first move of each call takes the ground branch even in the air, which also
            // clears any fall speed left in move_ by an earlier call.
            if (cc->IsGrounded() || i == 0) {
                move_ = horizontal;
                move_.y = 0;
                // The push is left out of move_, so a fall starts from zero vertical speed. At
                // walking speed 2.5 it is 3 units/s, or 0.05 a frame against 0.042 forward.
                cc->Move((move_ - Vec3(0, speed + 0.5f, 0)) * dt);
            } else {
                move_.y -= 20 * dt;
                cc->Move(move_ * dt);
            }
        }
    }
    float Feet(CharacterController* cc) { return cc->transform->Position().y - 1.0f; }
    Vec3 move_{0, 0, 0};
};

TEST_F(CharacterTest, StandsOnGroundAndSlidesAlongAWall) {
    Ground();
    StaticBox("Wall", Vec3(0, 1, 3.5f), Vec3(20, 2, 1));  // face at z = 3
    CharacterController* cc = Capsule(Vec3(0, 0.02f, 0));
    // Even with no horizontal speed the push of 0.5 units/s remains, which closes the starting gap
    // of 0.02 within three frames.
    Walk(cc, Vec3(0, 0, 0), 0.2f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Feet(cc), 0, 0.05f);
    // Diagonally into the wall: stopped in z at the wall, still moving along it in x.
    Walk(cc, Vec3(2, 0, 2), 2.0f);
    const Vec3 p = cc->transform->Position();
    EXPECT_LE(p.z, 3 - 0.5f + 1e-3f);
    EXPECT_GT(p.z, 3 - 0.5f - 0.1f);
    // Unhindered, 2 units/s for 2 s would give x = 4, so the wall may cost less than 0.5 of it.
    EXPECT_GT(p.x, 3.5f);
    EXPECT_NEAR(Feet(cc), 0, 0.05f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(cc->Flags() & CollisionBelow);
}

TEST_F(CharacterTest, ClimbsSmallStepsButNotTallOnes) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    // 0.3 equals the controller's stepOffset, so the limit itself must still be climbable.
    for (const Case& c : {Case{0.1f, true}, Case{0.3f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        BoxCollider* ground = Ground();
        BoxCollider* step = StaticBox("Step", Vec3(0, c.stepHeight / 2, 5), Vec3(10, c.stepHeight, 6));  // from z = 2
        CharacterController* cc = Capsule(Vec3(0, 0.02f, 0));
        Walk(cc, Vec3(0, 0, 2.5f), 2.0f);
        const Vec3 p = cc->transform->Position();
        if (c.climbs) {
            EXPECT_GT(p.z, 3.5f);
            EXPECT_NEAR(Feet(cc), c.stepHeight, 0.05f);
            EXPECT_TRUE(cc->IsGrounded());
        } else {
            EXPECT_LE(p.z, 2 - 0.5f + 1e-3f);
            EXPECT_NEAR(Feet(cc), 0, 0.05f);
        }
        h.world.Destroy(ground->gameObject);
        h.world.Destroy(step->gameObject);
        h.world.Destroy(cc->gameObject);
        // The step lets the frame end and remove the destroyed objects before the next case builds
        // its own in the same place.
        Steps(1);
    }
}

TEST_F(CharacterTest, WalksOffALedgeAndFalls) {
    StaticBox("Roof", Vec3(0, 4.5f, 0), Vec3(10, 1, 4));  // top at 5, edge at z = 2
    Ground();
    CharacterController* cc = Capsule(Vec3(0, 5.02f, 0));
    Walk(cc, Vec3(0, 0, 2.5f), 0.5f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Feet(cc), 5, 0.05f);
    // In all 1.1 s at 2.5 units/s reach z = 2.75, which is 0.75 past the edge and more than the
    // radius of 0.5, so nothing is left underneath.
    Walk(cc, Vec3(0, 0, 2.5f), 0.6f);
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_LT(Feet(cc), 4.9f);
    EXPECT_LT(cc->Velocity().y, -1.0f);
    // A fall of 5 units under gravity 20 takes about 0.71 s, so 2 s leave ample time to land.
    Walk(cc, Vec3(0, 0, 2.5f), 2.0f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Feet(cc), 0, 0.05f);
}

TEST_F(CharacterTest, SlopesBelowTheLimitHoldAndSteeperOnesStopIt) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (const Case& c : {Case{20, true}, Case{35, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        BoxCollider* ground = Ground();
        // A slope rising toward +z, its foot at z = 2.
        const float a = c.degrees * math::kDeg2Rad;
        // The centre is the foot plus 10 up the slope (half the length) minus 0.5 along the
        // surface normal (half the thickness), which puts the top face's lower edge at y = 0, z =
        // 2. For 20 degrees that is about y = 2.95, z = 11.57.
        BoxCollider* slope = StaticBox(
            "Slope", Vec3(0, std::sin(a) * 10 - std::cos(a) * 0.5f, 2 + std::cos(a) * 10 + std::sin(a) * 0.5f),
            Vec3(10, 1, 20), Vec3(-c.degrees, 0, 0));
        CharacterController* cc = Capsule(Vec3(0, 0.02f, 0));
        Walk(cc, Vec3(0, 0, 2.5f), 2.0f);
        const float height = Feet(cc);
        if (c.walkable) {
            EXPECT_GT(height, 1.0f);
            // Standing still on it: no sliding down.
            const Vec3 at = cc->transform->Position();
            // Walk still presses down at 0.5 units/s here, about 1 unit over the 2 s, and none of
            // that may turn into sliding.
            Walk(cc, Vec3(0), 2.0f);
            EXPECT_TRUE(cc->IsGrounded());
            EXPECT_LT(glm::length(cc->transform->Position() - at), 0.02f);
        } else {
            // The foot of the slope may lift the capsule by up to the stepOffset of 0.3; the other
            // 0.1 is tolerance.
            EXPECT_LT(height, 0.3f + 0.1f);
        }
        h.world.Destroy(ground->gameObject);
        h.world.Destroy(slope->gameObject);
        h.world.Destroy(cc->gameObject);
        Steps(1);
    }
}

TEST_F(CharacterTest, DynamicBodiesBumpIntoTheCapsule) {
    Ground();
    CharacterController* cc = Capsule(Vec3(0, 0.02f, 0));
    Rigidbody* ball = DynamicBox("Crate", Vec3(-4, 0.5f, 0), Vec3(0.5f, 0.5f, 0.5f), 1);
    ball->SetVelocity(Vec3(4, 0, 0));
    Seconds(2);
    EXPECT_LT(ball->transform->Position().x, -0.5f);
    EXPECT_NEAR(cc->transform->Position().x, 0, 1e-4f);
}

}  // namespace
}  // namespace kal::test
