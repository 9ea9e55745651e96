/*
 * Drives a simulated four-wheel car through standing, accelerating, coasting, braking, slopes and
 * steering, and checks the motion against simple mechanics. MakeCar builds the body and its wheels
 * inside the fixture's world and returns a Car, whose helpers write wheel inputs that stay in
 * force until they are written again. A test sets those inputs, lets Seconds or Steps advance the
 * simulation, and then reads the body's transform and velocity or a wheel's ground hit and pose.
 * Most tests first let the car settle, so that the drop onto its springs does not disturb what is
 * measured.
 */
#include "PhysicsFixture.h"

namespace kal::test {
namespace {

// A 200 kg four-wheel body: a 1.6 x 0.5 x 3.5 box with wheels of radius 0.3 at its corners.
struct Car {
    Rigidbody* rb = nullptr;
    WheelCollider* frontLeft = nullptr;
    WheelCollider* frontRight = nullptr;
    WheelCollider* backLeft = nullptr;
    WheelCollider* backRight = nullptr;
    // Signed speed along the car's own forward axis: sideways sliding and bouncing add nothing,
    // and rolling backwards gives a negative value.
    float Speed() const { return glm::dot(rb->Velocity(), rb->transform->Forward()); }
    void Drive(float torque) { backLeft->motorTorque = backRight->motorTorque = torque; }
    // Leaves the motor torque as it is, so a test that wants braking alone must call Drive(0)
    // first.
    void Brake(float torque) { backLeft->brakeTorque = backRight->brakeTorque = torque; }
    void Steer(float degrees) { frontLeft->steerAngle = frontRight->steerAngle = degrees; }
};

class WheelTest : public PhysicsTest {
protected:
    Car MakeCar(const Vec3& pos, const Vec3& euler = Vec3(0)) {
        Car car;
        GameObject* go = Object("Car", pos, euler);
        go->AddComponent<BoxCollider>()->size = Vec3(1.6f, 0.5f, 3.5f);
        car.rb = go->AddComponent<Rigidbody>();
        car.rb->mass = 200;
        // The box reaches 0.25 below the origin, so this centre of mass lies just under its floor,
        // which keeps the car from tipping in turns.
        car.rb->SetCenterOfMass(Vec3(0, -0.3f, 0));
        GameObject* wheels = Object("Wheels", Vec3(0), Vec3(0), &go->transform);
        // Each wheel is mounted 0.1 below the body's origin, two levels beneath the Rigidbody.
        // With 0.2 of travel and a radius of 0.3, a hanging wheel reaches 0.6 below the origin.
        auto wheel = [&](const char* name, float x, float z) {
            auto* w = Object(name, Vec3(x, -0.1f, z), Vec3(0), &wheels->transform)->AddComponent<WheelCollider>();
            w->radius = 0.3f;
            w->suspensionDistance = 0.2f;
            w->spring = 20000;
            w->damper = 2000;
            return w;
        };
        car.frontLeft = wheel("FrontLeft", -0.8f, 1.3f);
        car.frontRight = wheel("FrontRight", 0.8f, 1.3f);
        car.backLeft = wheel("BackLeft", -0.8f, -1.3f);
        car.backRight = wheel("BackRight", 0.8f, -1.3f);
        return car;
    }
};

// On a street-sized slab far from the origin, own or shared with other scenery, the wheels find
// its top to the millimetre, so a body stands at the same height on either.
TEST_F(WheelTest, WheelsFindTheTopOfLargeSceneryExactly) {
    for (const bool scenery : {false, true}) {
        SCOPED_TRACE(scenery ? "scenery" : "own box");
        BoxCollider* slab = StaticBox("Street", Vec3(700, -0.5f, 300), Vec3(340, 1, 440));
        slab->gameObject->isStatic = scenery;
        // The kerb's top is at 0.2 and it stands 30 away from the car, so a hit that named it or
        // its height would be wrong.
        BoxCollider* kerb = StaticBox("Kerb", Vec3(760, 0.1f, 300), Vec3(0.3f, 0.2f, 40));
        kerb->gameObject->isStatic = scenery;
        Car car = MakeCar(Vec3(730, 1, 290));
        Seconds(2);
        EXPECT_NEAR(car.rb->transform->Position().y, 0.5f, 0.03f);
        for (WheelCollider* w : {car.frontLeft, car.frontRight, car.backLeft, car.backRight}) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            EXPECT_EQ(hit.collider, slab);
            EXPECT_NEAR(hit.point.y, 0, 0.001f);
            EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        }
        // Both rounds use the same coordinates, so this round's objects must go before the next
        // round builds its own, or the two cars and slabs would overlap.
        h.world.Destroy(car.rb->gameObject);
        h.world.Destroy(slab->gameObject);
        h.world.Destroy(kerb->gameObject);
        Steps(1);
    }
}

TEST_F(WheelTest, SettlesOnItsSuspensionAtTheTargetPosition) {
    Ground();
    Car car = MakeCar(Vec3(0, 1, 0));
    Seconds(2);
    // Rest: wheel centre half the travel below the mount, so the body stands at 0.1 + 0.1 + 0.3.
    EXPECT_NEAR(car.rb->transform->Position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(car.rb->Velocity()), 0.05f);
    for (WheelCollider* w : {car.frontLeft, car.frontRight, car.backLeft, car.backRight}) {
        EXPECT_TRUE(w->IsGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // The wheels sit symmetrically about the centre of mass, so each carries a quarter of the
        // weight: 200 * 9.81 / 4 = 490.5 N.
        EXPECT_NEAR(hit.force, 200 * 9.81f / 4, 60);
        EXPECT_EQ(hit.collider->Name(), "Ground");
    }
}

TEST_F(WheelTest, ACarLeftStandingStaysPutAndDrivesOffWhenAsked) {
    Ground();
    Car car = MakeCar(Vec3(0, 0.55f, 0));
    Seconds(10);  // long enough for the body to fall asleep
    const Vec3 rest = car.rb->transform->Position();
    Seconds(5);
    EXPECT_LT(glm::length(car.rb->transform->Position() - rest), 0.01f);
    EXPECT_LT(glm::length(car.rb->Velocity()), 0.05f);
    // Nothing but the torque touches the sleeping body here, so setting it has to be enough to get
    // the car moving.
    car.Drive(1000);
    Seconds(1);
    EXPECT_GT(car.Speed(), 1.0f);
    EXPECT_NEAR(car.rb->transform->Position().y, rest.y, 0.05f);
}

TEST_F(WheelTest, MotorTorqueOnTheBackWheelsAcceleratesForwardAndTheSpeedCanBeClamped) {
    Ground(300);
    Car car = MakeCar(Vec3(0, 0.55f, 0));
    Seconds(1);
    car.Drive(1000);
    Seconds(2);
    const float fast = car.Speed();
    EXPECT_GT(fast, 4.0f);
    EXPECT_NEAR(car.rb->transform->Position().x, 0, 0.1f);
    EXPECT_GT(car.rb->transform->Position().z, 3.0f);
    EXPECT_GT(car.backLeft->Rpm(), 0);
    // The front wheels are not driven and turn only by rolling. With equal radii they should match
    // the back ones, give or take the slip of the driven pair.
    EXPECT_NEAR(car.frontLeft->Rpm(), car.backLeft->Rpm(), car.backLeft->Rpm() * 0.2f);

    // A game component that clamps the speed each step, before the physics step.
    auto* clamp = car.rb->gameObject->AddComponent<FixedHook>();
    clamp->fn = [&] { car.rb->SetVelocity(math::ClampLength(car.rb->Velocity(), 3)); };
    Seconds(2);
    // The torque is still on and pushes again after the clamp has run, so the speed read here may
    // lie somewhat above 3.
    EXPECT_LT(glm::length(car.rb->Velocity()), 3.0f + 1.0f);
    EXPECT_GT(car.Speed(), 2.5f);
}

TEST_F(WheelTest, CoastsWithoutTorqueAndBrakeTorqueStopsIt) {
    Ground(300);
    Car car = MakeCar(Vec3(0, 0.55f, 0));
    Seconds(1);
    car.Drive(1000);
    Seconds(2);
    car.Drive(0);
    const float v0 = car.Speed();
    Seconds(1);
    EXPECT_GT(car.Speed(), 0.9f * v0);
    car.Brake(400);
    Seconds(3);
    // Taken without its sign, so brakes that pushed the car backwards would fail too.
    EXPECT_LT(std::fabs(car.Speed()), 0.05f);
}

TEST_F(WheelTest, BrakeTorqueHoldsItOnATenPercentSlope) {
    // Pitched so that the car's forward points downhill: 10 % is atan(0.1) = 5.71 degrees.
    const float angle = std::atan(0.1f) * math::kRad2Deg;
    StaticBox("Slope", Vec3(0, -0.5f, 0), Vec3(40, 1, 200), Vec3(angle, 0, 0));
    // The car gets the slope's own pitch, so all four wheels meet the surface together.
    Car car = MakeCar(Vec3(0, 0.6f, 0), Vec3(angle, 0, 0));
    car.Brake(400);
    Seconds(1);
    const Vec3 held = car.rb->transform->Position();
    Seconds(3);
    EXPECT_LT(glm::length(car.rb->transform->Position() - held), 0.03f);
    // Released, it rolls down.
    car.Brake(0);
    Seconds(2);
    // Gravity along the slope is 9.81 * sin(5.71 degrees), about 0.98 m/s2, so two seconds of free
    // rolling give nearly 2 m/s.
    EXPECT_GT(car.Speed(), 0.5f);
}

TEST_F(WheelTest, SteeringRightTurnsRight) {
    Ground(300);
    Car car = MakeCar(Vec3(0, 0.55f, 0));
    Seconds(1);
    car.Steer(45);
    car.Drive(600);
    Seconds(2);
    const Vec3 fwd = car.rb->transform->Forward();
    EXPECT_GT(fwd.x, 0.3f);
    EXPECT_GT(car.rb->transform->Position().x, 0.5f);
    // Steering left mirrors it.
    car.rb->transform->SetPositionAndRotation(Vec3(0, 0.55f, 0), math::Identity());
    // Moving the transform does not stop the body, so both velocities are cleared by hand. The
    // torque of 600 stays set and drives the second turn.
    car.rb->SetVelocity(Vec3(0));
    car.rb->SetAngularVelocity(Vec3(0));
    car.Steer(-45);
    Seconds(2);
    EXPECT_LT(car.rb->transform->Forward().x, -0.3f);
}

TEST_F(WheelTest, WorldPoseFollowsSuspensionTravelAndSteering) {
    Ground();
    Car car = MakeCar(Vec3(0, 5, 0));
    Steps(1);
    Vec3 pos;
    Quat rot;
    // In the air: fully extended, the whole suspension distance below the mount.
    car.frontLeft->GetWorldPose(pos, rot);
    const Vec3 mount = car.frontLeft->transform->Position();
    EXPECT_NEAR(pos.y, mount.y - 0.2f, 1e-3f);
    EXPECT_FALSE(car.frontLeft->IsGrounded());
    Seconds(2);
    // At rest: half the travel.
    car.frontLeft->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, car.frontLeft->transform->Position().y - 0.1f, 0.02f);
    EXPECT_NEAR(pos.y, 0.3f, 0.02f);
    // Pressed down: more compression (6000 N on four springs of 20000 N/m: 0.075 more), the
    // wheel centre rises toward the mount.
    auto* press = car.rb->gameObject->AddComponent<FixedHook>();
    // Applied again on each fixed step, so it acts as a steady load until fn is cleared.
    press->fn = [&] { car.rb->AddForce(Vec3(0, -6000, 0)); };
    Seconds(1);
    Vec3 pressed;
    car.frontLeft->GetWorldPose(pressed, rot);
    EXPECT_NEAR(car.frontLeft->transform->Position().y - pressed.y, 0.1f - 0.075f, 0.015f);
    press->fn = nullptr;

    struct Case {
        float steer;
        float expectX;
    };
    // expectX is the sine of the steering angle, as the car still faces along +z: sin 30 = 0.5. No
    // step runs between Steer and GetWorldPose, so the pose must follow the angle at once.
    for (const Case& c : {Case{0, 0}, Case{30, 0.5f}, Case{-30, -0.5f}, Case{45, 0.7071f}}) {
        car.Steer(c.steer);
        car.frontLeft->GetWorldPose(pos, rot);
        const Vec3 f = rot * Vec3(0, 0, 1);
        EXPECT_NEAR(f.x, c.expectX, 0.01f) << c.steer;
        // The back wheels do not steer.
        car.backLeft->GetWorldPose(pos, rot);
        EXPECT_NEAR((rot * Vec3(0, 0, 1)).x, 0, 0.01f);
    }
}

}  // namespace
}  // namespace kal::test
