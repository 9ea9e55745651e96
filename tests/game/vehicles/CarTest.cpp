// The car on the real templates: what each state sets, where the driver gets out, the engine pitch
// without a wheelie, the visible wheels on the physics wheels, the two cameras, the car as other
// components reach it, and every model over a kerb, round a turn and into a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "tests/game/vehicles/MotorbikeWorld.h"

namespace kal::test {
namespace {

using W = MotorbikeWorld;

const char* const kCars[] = {"CR1", "CR2", "CR3", "car1Delivery"};

bool Near(const Vec3& a, const Vec3& b, float eps) { return glm::length(a - b) <= eps; }
// Angle between two rotations, degrees.
float AngleBetween(const Quat& a, const Quat& b) {
    return 2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))) * math::kRad2Deg;
}

// Stands in for the delivery engine: counts the hand-overs of the reset.
class CarDepot : public Component, public VehicleDepot {
    KAL_COMPONENT(CarDepot)
public:
    int resets = 0;
    void ResetPosition() override { ++resets; }
    static void Describe(TypeBuilder<CarDepot>&) {}
};

TEST(CarStates, GettingInAndOutSwitchesEveryPart) {
    W w;
    Car* c = w.Spawn<Car>("car1Delivery");
    // Parked as built: solid, frozen, no driver, silent.
    EXPECT_EQ(c->state, 0);
    EXPECT_TRUE(c->control);
    EXPECT_FALSE(c->trigger->isTrigger);
    EXPECT_EQ(c->rb->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(c->wheels->ActiveSelf());
    EXPECT_FALSE(c->colliderMesh->ActiveSelf());
    EXPECT_FALSE(c->playerAnimator->gameObject->ActiveSelf());
    EXPECT_FALSE(c->motorcycleAnimator->Enabled());
    EXPECT_FALSE(c->sound1->Enabled());
    // The car's own tuning is the shared one.
    EXPECT_FLOAT_EQ(c->maxMotorTorque, 1000);
    EXPECT_FLOAT_EQ(c->maxSteeringAngle, 45);
    EXPECT_FLOAT_EQ(c->maxLeftRightAngle, 30) << "set, though a car never leans";

    w.SpawnPlayer(W::kOpen + Vec3(3.5f, 0.5f, 0));
    w.Step(2);
    w.player->getMotorbike = c->Name();
    w.player->GetVehicle();
    EXPECT_EQ(c->state, 1);
    EXPECT_TRUE(c->trigger->isTrigger);
    EXPECT_TRUE(c->trigger->Enabled());
    EXPECT_TRUE(c->wheels->ActiveSelf());
    EXPECT_TRUE(c->colliderMesh->ActiveSelf());
    EXPECT_EQ(c->rb->constraints, RigidbodyConstraints::FreezeRotationZ);
    EXPECT_TRUE(c->playerAnimator->gameObject->ActiveInHierarchy());
    EXPECT_TRUE(c->motorcycleAnimator->Enabled());
    EXPECT_TRUE(c->sound1->IsActiveAndEnabled());
    EXPECT_TRUE(c->sound2->IsActiveAndEnabled());
    EXPECT_TRUE(w.CarFps()) << "first-person view";
    EXPECT_FALSE(w.Fps()) << "not the motorbike's";
    EXPECT_EQ(w.playerObject->transform.Parent(), c->transform);

    w.Steps(75);
    ASSERT_TRUE(c->grounded);
    c->dontExitImediatly = 1;
    w.input->button8Stay = true;
    w.Steps(1);
    w.input->button8Stay = false;
    EXPECT_EQ(c->state, 0);
    EXPECT_FALSE(c->trigger->isTrigger);
    EXPECT_EQ(c->rb->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(c->wheels->ActiveSelf());
    EXPECT_FALSE(c->colliderMesh->ActiveSelf());
    EXPECT_FALSE(c->playerAnimator->gameObject->ActiveSelf());
    EXPECT_FALSE(c->motorcycleAnimator->Enabled());
    EXPECT_FALSE(c->sound1->Enabled());
    EXPECT_FALSE(c->sound2->Enabled());
    EXPECT_FALSE(w.CarFps());
    EXPECT_FALSE(w.CarTps());
    EXPECT_TRUE(w.playerObject->ActiveSelf());
    EXPECT_EQ(w.cam->transform.Parent(), &w.playerObject->transform) << "the player takes the camera back";
    EXPECT_FLOAT_EQ(c->dontExitImediatly, 0);
}

// The body's size is the local scale of "Cube", the same box the parked car is as an obstacle.
TEST(CarStates, EveryTemplateSizesItsBodyByCube) {
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        W w;
        Car* c = w.Spawn<Car>(name);
        const Vec3 size = c->colliderMesh->transform.LocalScale();
        EXPECT_GT(size.x, 1.5f);
        EXPECT_GT(size.z, 3.5f);
        EXPECT_TRUE(Near(c->trigger->size, size, 1e-4f)) << "parked, the car is the body's box";
        EXPECT_TRUE(Near(c->trigger->center, c->colliderMesh->transform.LocalPosition(), 1e-4f));
        EXPECT_TRUE(c->transform->Find("CamPos"));
    }
}

// The driver gets out one unit beyond the first free side of the body, standing on the ground and
// facing the car; with no free side, or no ground within a unit below the car, onto the roof.
TEST(CarStates, DismountPlacesByTheBodySize) {
    struct Case {
        const char* what;
        int walls;  // how many of left, right, behind, front are blocked, in that order
        bool pillar;
        int side;  // 0 left, 1 right, 2 behind, 3 front, 4 roof
    } cases[] = {
        {"free left", 0, false, 0},
        {"wall on the left", 1, false, 1},
        {"walls left and right", 2, false, 2},
        {"only the front free", 3, false, 3},
        {"boxed in", 4, false, 4},
        {"on a pillar, no ground near", 0, true, 4},
    };
    for (float yaw : {0.0f, 90.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", yaw " << yaw);
            W w;
            Vec3 at = W::kOpen;
            if (c.pillar) {
                // Just the car's size, along the car.
                w.Box("Pillar", Vec3(at.x, 5, at.z), Vec3(2.2f, 10, 5.2f))
                    ->transform.SetRotation(math::Euler(0, yaw, 0));
                at.y += 10;
            }
            Car* car = w.RideSettled<Car>("CR2", at, yaw);
            ASSERT_TRUE(car->grounded);
            const Vec3 s = car->colliderMesh->transform.LocalScale();
            const Vec3 p = car->transform->Position();
            // Walls 1.2 units beyond the sides, back and front, in the car's own frame.
            if (c.walls) {
                const Quat turn = math::Euler(0, yaw, 0);
                const Vec3 at4[] = {
                    {-s.x / 2 - 1.2f, 0, 0}, {s.x / 2 + 1.2f, 0, 0}, {0, 0, -s.z / 2 - 1.2f}, {0, 0, s.z / 2 + 1.2f}};
                const Vec3 size4[] = {{0.2f, 3, s.z}, {0.2f, 3, s.z}, {s.x, 3, 0.2f}, {s.x, 3, 0.2f}};
                for (int i = 0; i < c.walls; ++i) {
                    GameObject* wall =
                        w.Box("Wall" + std::to_string(i), Vec3(p.x, 1.5f, p.z) + turn * at4[i], size4[i]);
                    wall->transform.SetRotation(turn);
                }
                w.Steps(1);
            }
            const Quat seated = w.playerObject->transform.Rotation();
            car->SetState0();
            ASSERT_EQ(car->state, 0);
            const Vec3 q = car->transform->Position();
            const Vec3 r = car->transform->Right(), f = car->transform->Forward();
            const Vec3 got = w.playerObject->transform.Position();
            if (c.side == 4) {
                const float top = car->colliderMesh->transform.Position().y + s.y / 2;
                EXPECT_TRUE(Near(got, Vec3(q.x, top + 1, q.z), 0.01f)) << "on the roof, one unit above the body";
                EXPECT_LT(AngleBetween(w.playerObject->transform.Rotation(), seated), 0.1f) << "turned as it sat";
                continue;
            }
            const Vec3 out[] = {-(s.x / 2 + 1) * r, (s.x / 2 + 1) * r, -(s.z / 2 + 1) * f, (s.z / 2 + 1) * f};
            const Vec3 want = q + out[c.side];
            EXPECT_NEAR(got.x, want.x, 0.05f);
            EXPECT_NEAR(got.z, want.z, 0.05f);
            EXPECT_NEAR(got.y, at.y - 0.698f + 1, 0.05f) << "one unit above the ground";
            const Vec3 facing = w.playerObject->transform.Forward();
            EXPECT_GT(glm::dot(glm::normalize(Vec3(q.x - got.x, 0, q.z - got.z)), facing), 0.99f) << "facing the car";
        }
    }
}

TEST(CarStates, ResetGoesToTheSpawnPointOrHandsOverToTheDepot) {
    for (bool depot : {false, true}) {
        SCOPED_TRACE(depot ? "delivery car" : "own car");
        W w;
        Car* c = w.RideSettled<Car>("CR1");
        auto* delivery = depot ? c->gameObject->AddComponent<CarDepot>() : nullptr;
        c->rb->SetVelocity(Vec3(1, 0, 2));
        w.input->button1Stay = true;
        w.Steps(2);
        w.input->button1Stay = false;
        if (depot) {
            EXPECT_EQ(delivery->resets, 2) << "every step while held";
            EXPECT_TRUE(Near(c->transform->Position(), W::kOpen, 0.5f)) << "the spawn point is not used";
        } else {
            EXPECT_NEAR(c->transform->Position().x, 50, 0.05f);
            EXPECT_NEAR(c->transform->Position().z, 8, 0.05f);
            EXPECT_NEAR(c->transform->EulerAngles().y, 270, 0.5f);
        }
    }
}

// A template without its model, wheels or sounds still gets in, drives and gets out.
TEST(CarStates, ACarMissingItsPartsStillWorks) {
    W w;
    w.disk.AddTemplate(R"({"name": "BareCar", "tag": "Car", "components": [
        {"type": "Rigidbody", "mass": 900, "constraints": "FreezeAll"},
        {"type": "BoxCollider", "size": [1.7, 1.2, 4]},
        {"type": "Car", "maxForwardVelocity": 20}]})",
                       "BareCar.json");
    log::SetQuiet(true);
    Car* c = w.Ride<Car>("BareCar");
    log::SetQuiet(false);
    EXPECT_EQ(c->state, 1);
    w.input->axis2 = 1;
    w.input->axis1 = 0.5f;
    w.input->button9Stay = true;
    w.Steps(20);
    c->ThirdPerson();
    w.Steps(5);
    c->FirstPerson();
    w.Steps(5);
    c->grounded = true;
    c->motorcycleVelocity = 0;
    c->SetState0();
    EXPECT_EQ(c->state, 0);
    EXPECT_TRUE(w.playerObject->ActiveSelf());
}

TEST(CarDriving, EnginePitchFollowsSpeedWithoutAWheelieAndTheCarNeverLeans) {
    W w;
    Car* c = w.RideSettled<Car>("CR3");
    w.Steps(1);
    EXPECT_NEAR(c->sound1->pitch, 0.5f, 0.02f) << "at rest";
    // The motorbike's wheelie gesture (right stick back, throttle) on touch: nothing rises.
    w.input->inputType = InputManager::kTouch;
    w.input->axis2 = 1;
    w.input->axis4 = -1;
    w.input->axis1 = 1;
    c->steeringForwardVelocityLimit = c->maxForwardVelocity;
    W::SetForwardSpeed(c, c->maxForwardVelocity / 2);
    w.Steps(1);
    EXPECT_NEAR(c->sound1->pitch, 0.5f + c->maxSoundPitch * c->motorcycleVelocity / c->maxForwardVelocity, 0.01f);
    EXPECT_FLOAT_EQ(c->sound1->pitch, c->sound2->pitch);
    W::SetForwardSpeed(c, c->maxForwardVelocity * 1.5f);
    w.input->axis1 = 0;
    w.Steps(1);
    EXPECT_NEAR(c->sound1->pitch, 0.5f + c->maxSoundPitch, 1e-4f) << "capped at top speed, no wheelie term";
    w.input->axis1 = 1;
    for (int i = 0; i < 60; ++i) {
        w.Steps(1);
        EXPECT_NEAR(math::DeltaAngle(0, c->transform->EulerAngles().z), 0, 0.5f) << "the body never rolls";
        EXPECT_LT(AngleBetween(c->motorcycleAnimator->transform->LocalRotation(), math::Identity()), 1e-3f)
            << "the model is never leaned or pitched";
    }
}

// Runs its physics step after the car's (it is made later) and measures how far each visible wheel
// is from its physics wheel's world pose at that moment.
class WheelProbe : public Component {
    KAL_COMPONENT(WheelProbe)
public:
    Car* car = nullptr;
    float worstDistance = 0, worstAngle = 0;
    int steps = 0;
    void FixedUpdate() override {
        if (!car || car->state != 1) return;
        const std::pair<WheelCollider*, GameObject*> pairs[] = {
            {car->frontLeftWheelCollider.Get(), car->frontLeftVisualWheel.Get()},
            {car->frontRightWheelCollider.Get(), car->frontRightVisualWheel.Get()},
            {car->backLeftWheelCollider.Get(), car->backLeftVisualWheel.Get()},
            {car->backRightWheelCollider.Get(), car->backRightVisualWheel.Get()}};
        for (const auto& [physics, visible] : pairs) {
            Vec3 p;
            Quat q;
            physics->GetWorldPose(p, q);
            worstDistance = std::max(worstDistance, glm::length(visible->transform.Position() - p));
            worstAngle = std::max(worstAngle, AngleBetween(visible->transform.Rotation(), q));
        }
        ++steps;
    }
    static void Describe(TypeBuilder<WheelProbe>&) {}
};

// Each visible wheel takes its physics wheel's world pose in every physics step: steering,
// suspension travel and spin all come with it.
TEST(CarDriving, VisibleWheelsCoincideWithThePhysicsWheels) {
    RegisterComponent<WheelProbe>();
    W w;
    Car* c = w.RideSettled<Car>("CR1");
    auto* probe = w.h.world.CreateObject("Probe")->AddComponent<WheelProbe>();
    probe->car = c;
    w.Box("Kerb", W::kOpen + Vec3(2.5f, 0.075f - 0.698f, 10), Vec3(3.6f, 0.15f, 6));
    GameObject* frontLeft = c->frontLeftVisualWheel.Get();
    GameObject* backLeft = c->backLeftVisualWheel.Get();
    const float restY = frontLeft->transform.LocalPosition().y;
    const Quat spinStart = backLeft->transform.LocalRotation();
    w.input->axis2 = 1;
    w.input->axis1 = 0.4f;
    float travel = 0, steered = 0, spun = 0;
    for (int i = 0; i < 150; ++i) {
        if (i == 40) w.input->axis1 = 0;
        w.Steps(1);
        const Quat toCar = glm::inverse(c->transform->Rotation());
        steered = std::max(
            steered, AngleBetween(toCar * frontLeft->transform.Rotation(), toCar * backLeft->transform.Rotation()));
        spun = std::max(spun, AngleBetween(backLeft->transform.LocalRotation(), spinStart));
        for (GameObject* v : {c->frontRightVisualWheel.Get(), c->backRightVisualWheel.Get()})
            travel = std::max(travel, v->transform.LocalPosition().y - restY);
    }
    EXPECT_EQ(probe->steps, 150);
    EXPECT_LT(probe->worstDistance, 1e-4f);
    EXPECT_LT(probe->worstAngle, 0.2f) << "degrees: no more than the rounding of the comparison";
    EXPECT_GT(steered, 10) << "the front wheels steered";
    EXPECT_GT(spun, 90) << "the wheels turn as the car rolls";
    EXPECT_GT(travel, 0.1f) << "the right-hand wheels went up the kerb";
}

TEST(CarCameras, FirstPersonHangsFromCamPosWithItsTiltOnEveryRide) {
    W w;
    Car* c = w.RideSettled<Car>("CR2");
    Transform* eye = c->transform->Find("CamPos");
    ASSERT_TRUE(eye);
    const Quat tilt = c->camPosRotation;
    EXPECT_GT(AngleBetween(tilt, math::Identity()), 1) << "the template tilts the eye";
    GameObject* rig = w.h.world.Find("Cam");
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->transform.Parent(), eye);
    EXPECT_EQ(w.h.world.Find("CamRotY")->transform.Parent(), &rig->transform);
    EXPECT_EQ(w.h.world.Find("CamRotX")->transform.Parent(), &w.h.world.Find("CamRotY")->transform);
    EXPECT_EQ(w.cam->transform.Parent(), &w.h.world.Find("CamRotX")->transform);
    EXPECT_LT(AngleBetween(w.cam->transform.LocalRotation(), tilt), 0.01f) << "the tilt is on the camera";
    EXPECT_LT(AngleBetween(eye->LocalRotation(), math::Identity()), 0.01f) << "and off the eye point";

    // At speed the eye stays where it is on the car.
    c->steeringForwardVelocityLimit = c->maxForwardVelocity;
    w.input->axis2 = 1;
    for (int i = 0; i < 100; ++i) {
        w.Steps(1);
        ASSERT_TRUE(Near(w.cam->transform.Position(), eye->Position(), 1e-4f));
    }
    EXPECT_GT(c->motorcycleVelocity, 8);

    // Chase view and back, then out and in again: the same tilt each time.
    w.input->axis2 = -1;
    w.Steps(250);
    w.input->axis2 = 0;
    c->ThirdPerson();
    w.Steps(2);
    c->FirstPerson();
    w.Steps(1);
    EXPECT_LT(AngleBetween(w.cam->transform.LocalRotation(), tilt), 0.01f) << "after the chase view";
    w.Steps(30);
    c->dontExitImediatly = 1;
    w.input->button8Stay = true;
    w.Steps(1);
    w.input->button8Stay = false;
    ASSERT_EQ(c->state, 0);
    w.Steps(10);
    w.player->getMotorbike = c->Name();
    w.player->GetVehicle();
    w.Steps(1);
    EXPECT_LT(AngleBetween(w.cam->transform.LocalRotation(), tilt), 0.01f) << "on the second ride";
    EXPECT_EQ(w.h.world.Find("Cam"), rig) << "the same rig";
}

TEST(CarCameras, RightStickLooksSeventyAroundAndTwentyUpNeverDown) {
    W w;
    w.RideSettled<Car>("CR1");
    Transform& yaw = w.h.world.Find("CamRotY")->transform;
    Transform& pitch = w.h.world.Find("CamRotX")->transform;
    w.input->axis3 = 1;
    w.input->axis4 = 1;  // pushed up: look up
    w.Steps(1);
    EXPECT_NEAR(yaw.LocalEulerAngles().y, 70 * 2.5f * W::kStep, 0.3f) << "a time constant of about 0.4 s";
    w.Steps(200);
    EXPECT_NEAR(yaw.LocalEulerAngles().y, 70, 0.5f);
    EXPECT_NEAR(pitch.LocalEulerAngles().x, 340, 0.5f);
    w.input->axis3 = -1;
    w.input->axis4 = -1;  // pulled down: the view stays level
    w.Steps(200);
    EXPECT_NEAR(yaw.LocalEulerAngles().y, 290, 0.5f);
    EXPECT_NEAR(math::DeltaAngle(0, pitch.LocalEulerAngles().x), 0, 0.5f);
}

TEST(CarCameras, ViewButtonSwitchesToTheChaseCameraBehindTheCar) {
    W w;
    Car* c = w.RideSettled<Car>("CR3");
    w.input->button4Stay = true;
    w.Steps(2);
    w.input->button4Stay = false;
    ASSERT_TRUE(w.CarTps());
    EXPECT_FALSE(w.CarFps());
    EXPECT_EQ(w.CarTps()->motorcycle.Get(), c->gameObject);
    w.Steps(300);
    const Vec3 p = c->transform->Position();
    const Vec3 f = c->transform->Forward();
    EXPECT_TRUE(Near(w.cam->transform.Position(), p + Vec3(0, 1.5f, 0) - 3.0f * f, 0.1f)) << "fully pulled back";
    EXPECT_GT(glm::dot(w.cam->transform.Forward(), glm::normalize(p - w.cam->transform.Position())), 0.999f)
        << "looks at the car";
    w.input->button4Stay = true;
    w.Steps(1);
    EXPECT_TRUE(w.CarFps());
    EXPECT_FALSE(w.CarTps());
}

// Other components find a car as they find a motorbike: by its tag, through the vehicle interface.
TEST(CarProtocol, TheCarIsReachedExactlyAsAMotorbike) {
    W w;
    Car* c = w.Spawn<Car>("CR1");
    Motorbike* b = w.Spawn("MT1", W::kOpen + Vec3(12, 0, 0));
    EXPECT_EQ(Vehicle::Of(c->gameObject), c);
    EXPECT_EQ(Vehicle::Of(b->gameObject), b);
    EXPECT_EQ(Vehicle::Ridden(), nullptr);

    // The player walks into the car's reach and gets in with the action button.
    w.SpawnPlayer(W::kOpen + Vec3(0, 0.5f, -6));
    ASSERT_TRUE(w.Settle());
    w.input->axis2 = 1;
    for (int i = 0; i < 200 && w.player->getMotorbike.empty(); ++i) w.Step();
    w.input->axis2 = 0;
    EXPECT_EQ(w.player->getMotorbike, "CR1") << "the car's reach volume counts for the player";
    w.player->dontExitImediatly = 1;
    w.PressButton8();
    ASSERT_EQ(c->state, 1);
    EXPECT_EQ(Vehicle::Ridden(), c);
    EXPECT_EQ(Vehicle::Ridden()->Rider(), w.playerObject);
    EXPECT_EQ(c->State(), 1);

    // What the pause panel and the delivery engine do through the interface.
    Vehicle* v = Vehicle::Of(c->gameObject);
    v->SetEngineSounds(false);
    EXPECT_FALSE(c->sound1->Enabled());
    EXPECT_FALSE(c->sound2->Enabled());
    v->SetEngineSounds(true);
    EXPECT_TRUE(c->sound1->Enabled());
    w.Steps(60);
    c->steeringForwardVelocityLimit = c->maxForwardVelocity;
    W::SetForwardSpeed(c, 10);
    w.Steps(1);
    EXPECT_NEAR(v->ForwardVelocity(), c->motorcycleVelocity, 1e-6f);
    EXPECT_GT(v->ForwardVelocity(), 5);
    v->SetControl(false);
    w.input->axis2 = 1;
    w.Steps(100);
    EXPECT_LT(std::abs(v->ForwardVelocity()), 0.5f) << "control off: the car slows to a stop";
    v->SetControl(true);
    w.input->axis2 = 0;
    w.Steps(60);
    v->SetState0();
    EXPECT_EQ(v->State(), 0);
    EXPECT_EQ(Vehicle::Ridden(), nullptr);
    v->SetState1();
    EXPECT_EQ(Vehicle::Ridden(), c);

    GameObject* untagged = w.Spawn<Car>("CR2", W::kOpen + Vec3(-12, 0, 0))->gameObject;
    untagged->tag = "Untagged";
    EXPECT_EQ(Vehicle::Of(untagged), nullptr) << "only the tag makes a vehicle";
}

// Every model: up a kerb at an angle, round a full-lock turn, and at full speed into a wall; it
// stays on its wheels, never sinks, and backs away from the wall.
TEST(CarDriving, EveryCarClimbsAKerbTurnsAndSurvivesAWall) {
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        W w;
        Car* c = w.RideSettled<Car>(name);
        GameObject* kerb = w.Box("Pavement", W::kOpen + Vec3(0, 0.075f - 0.698f, 40), Vec3(60, 0.15f, 56));
        kerb->transform.SetRotation(math::Euler(0, 30, 0));
        float lowest = 10, leastUp = 1;
        auto run = [&](int steps) {
            for (int i = 0; i < steps; ++i) {
                w.Steps(1);
                lowest = std::min(lowest, c->transform->Position().y);
                leastUp = std::min(leastUp, c->transform->Up().y);
            }
        };
        w.input->axis2 = 1;
        run(250);
        EXPECT_GT(c->transform->Position().y, 0.698f + 0.1f) << "on the pavement";
        EXPECT_GT(c->motorcycleVelocity, 0.6f * c->maxForwardVelocity) << "not held up";
        w.input->axis1 = 1;
        run(300);
        EXPECT_TRUE(c->grounded);
        EXPECT_NEAR(c->motorcycleVelocity, 5, 1.0f) << "full lock holds it near five units per second";

        // Straight, up to speed, into a wall across the way.
        w.input->axis1 = 0;
        run(100);
        c->steeringForwardVelocityLimit = c->maxForwardVelocity;
        W::SetForwardSpeed(c, c->maxForwardVelocity);
        const Vec3 p = c->transform->Position();
        const Vec3 f = c->transform->Forward();
        GameObject* wall = w.Box("Wall", p + 9.0f * f + Vec3(0, 1.5f, 0), Vec3(12, 4, 0.5f));
        wall->transform.SetRotation(c->transform->Rotation());
        run(120);
        EXPECT_LT(glm::dot(c->transform->Position() - p, f), 9.0f - 0.25f) << "stopped by the wall";
        EXPECT_LT(std::abs(c->motorcycleVelocity), 1) << "at rest against it";
        w.input->axis2 = -1;
        const Vec3 crashed = c->transform->Position();
        run(100);
        EXPECT_GT(glm::length(c->transform->Position() - crashed), 1) << "backs away";
        EXPECT_GT(leastUp, 0.9f) << "never tipped";
        EXPECT_GT(lowest, 0.6f) << "never sank";
    }
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// Nosed into a thin post at a crawl (the delivery van's first U-turn beside its depot, with the
// front wheels up on the pavement round it), holding back at full lock reverses off it: with both
// front wheels at one angle their sideways grip left no way to roll, and the car stood jammed.
TEST(CarDriving, BackInputReversesOffAPostTheCarRestsAgainst) {
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        W w;
        Car* c = w.RideSettled<Car>(name);
        const Vec3 p = c->transform->Position();
        const Vec3 f = c->transform->Forward();
        w.Box("Pavement", Vec3(p.x, 0.075f - 0.698f + p.y - W::kOpen.y, p.z) + 6.0f * f, Vec3(8, 0.15f, 6));
        w.Box("Post", Vec3(p.x, p.y + 0.5f, p.z) + 5.0f * f, Vec3(0.35f, 2.45f, 0.35f));
        w.input->axis2 = 0.4f;
        w.input->axis1 = 0.15f;
        w.Steps(300);
        ASSERT_LT(std::abs(c->motorcycleVelocity), 0.5f) << "held up by the post";
        const Vec3 stuck = c->transform->Position();
        w.input->axis2 = -1;
        w.input->axis1 = -1;
        float slowest = 0;
        for (int i = 0; i < 100; ++i) {
            w.Steps(1);
            slowest = std::min(slowest, c->motorcycleVelocity);
        }
        EXPECT_LT(slowest, -1.0f) << "reverses";
        EXPECT_GT(glm::dot(stuck - c->transform->Position(), f), 1.0f) << "off the post";
    }
}

}  // namespace
}  // namespace kal::test
