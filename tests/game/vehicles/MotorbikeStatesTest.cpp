// Mounting and dismounting a motorbike: what each state sets, where the rider is put down, the
// reset to the spawn point, and the two cameras (first-person rig, chase camera).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "tests/game/vehicles/MotorbikeWorld.h"

namespace kal::test {
namespace {

using W = MotorbikeWorld;

// Stands in for the delivery engine: counts the hand-overs of the reset.
class FakeDelivery : public Component, public VehicleDepot {
    KAL_COMPONENT(FakeDelivery)
public:
    int resets = 0;
    void ResetPosition() override { ++resets; }
    static void Describe(TypeBuilder<FakeDelivery>&) {}
};

// A touch-controls stand-in that records every motorbike message.
class BikeTouch : public Component {
    KAL_COMPONENT(BikeTouch)
public:
    std::vector<std::string> got;
    void HideButton1() { got.push_back("HideButton1"); }
    void SaveButton1Transparence() { got.push_back("SaveButton1Transparence"); }
    void SaveButton8(const std::string&) {}
    static void Describe(TypeBuilder<BikeTouch>& t) {
        t.Method("HideButton1", &BikeTouch::HideButton1)
            .Method("SaveButton1Transparence", &BikeTouch::SaveButton1Transparence)
            .Method("SaveButton8", &BikeTouch::SaveButton8);
    }
};

bool Near(const Vec3& a, const Vec3& b, float eps) { return glm::length(a - b) <= eps; }

// Gets off with the exit button, the delay already served.
void Dismount(W& w, Motorbike* b) {
    b->dontExitImediatly = 1;
    w.input->button8Stay = true;
    w.Steps(1);
    w.input->button8Stay = false;
}

// Walls within the one-unit side checks on the left, right, behind and in front of a bike at p
// facing +Z, clear of its body and wheels.
const Vec3 kWallAt[] = {{-0.75f, 0, 0}, {0.75f, 0, 0}, {0, 0, -0.9f}, {0, 0, 0.9f}};
const Vec3 kWallSize[] = {{0.2f, 3, 1.2f}, {0.2f, 3, 1.2f}, {0.8f, 3, 0.1f}, {0.8f, 3, 0.1f}};
void Walls(W& w, const Vec3& p, int count) {
    for (int i = 0; i < count; ++i) w.Box("Wall" + std::to_string(i), Vec3(p.x, 1.5f, p.z) + kWallAt[i], kWallSize[i]);
}

TEST(MotorbikeStates, MountAndDismountSwitchEveryPart) {
    W w;
    Motorbike* b = w.Spawn("MT001Delivery");
    // Parked as built: solid, frozen, no rider, silent, parked pose.
    EXPECT_EQ(b->state, 0);
    EXPECT_TRUE(b->control);
    EXPECT_FALSE(b->trigger->isTrigger);
    EXPECT_EQ(b->rb->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(b->wheels->ActiveSelf());
    EXPECT_FALSE(b->colliderMesh->ActiveSelf());
    EXPECT_FALSE(b->playerAnimator->gameObject->ActiveSelf());
    EXPECT_TRUE(Near(b->root->transform.LocalEulerAngles(), Vec3(90, 340, 0), 0.05f));

    w.SpawnPlayer(W::kOpen + Vec3(3, 0.5f, 0));
    w.Step(2);
    w.player->getMotorbike = b->Name();
    w.player->GetVehicle();
    EXPECT_EQ(b->state, 1);
    EXPECT_TRUE(b->trigger->isTrigger);
    EXPECT_TRUE(b->trigger->Enabled());
    EXPECT_TRUE(b->wheels->ActiveSelf());
    EXPECT_TRUE(b->colliderMesh->ActiveSelf());
    EXPECT_TRUE(b->playerAnimator->gameObject->ActiveInHierarchy());
    EXPECT_TRUE(b->motorcycleAnimator->Enabled());
    EXPECT_TRUE(b->sound1->IsActiveAndEnabled());
    EXPECT_TRUE(b->sound2->IsActiveAndEnabled());
    EXPECT_TRUE(Near(b->root->transform.LocalEulerAngles(), Vec3(90, 0, 0), 0.05f));
    EXPECT_TRUE(w.Fps()) << "first-person view";
    EXPECT_FALSE(w.playerObject->ActiveSelf());
    EXPECT_EQ(w.playerObject->transform.Parent(), b->transform);

    w.Steps(75);
    ASSERT_TRUE(b->grounded);
    Dismount(w, b);
    EXPECT_EQ(b->state, 0);
    EXPECT_FALSE(b->trigger->isTrigger);
    EXPECT_EQ(b->rb->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(b->wheels->ActiveSelf());
    EXPECT_FALSE(b->colliderMesh->ActiveSelf());
    EXPECT_FALSE(b->playerAnimator->gameObject->ActiveSelf());
    EXPECT_FALSE(b->motorcycleAnimator->Enabled());
    EXPECT_FALSE(b->sound1->Enabled());
    EXPECT_FALSE(b->sound2->Enabled());
    EXPECT_TRUE(Near(b->steer->transform.LocalEulerAngles(), Vec3(18.1f, 142.9f, 166.8f), 0.05f));
    EXPECT_FALSE(w.Fps());
    EXPECT_FALSE(w.Tps());
    EXPECT_TRUE(w.playerObject->ActiveSelf());
    EXPECT_EQ(w.playerObject->transform.Parent(), nullptr);
    EXPECT_EQ(w.cam->transform.Parent(), &w.playerObject->transform) << "the player takes the camera back";
    EXPECT_FLOAT_EQ(b->dontExitImediatly, 0);
}

TEST(MotorbikeStates, DismountIsRefusedWhileRollingOrAirborne) {
    RegisterComponent<BikeTouch>();
    W w;
    auto* touch = w.h.world.CreateObject("Touch")->AddComponent<BikeTouch>();
    Motorbike* b = w.RideSettled("MT1");
    b->grounded = true;
    b->motorcycleVelocity = 0.2f;
    b->SetState0();
    EXPECT_EQ(b->state, 1);
    b->motorcycleVelocity = 0;
    b->grounded = false;
    b->SetState0();
    EXPECT_EQ(b->state, 1);
    EXPECT_TRUE(touch->got.empty());
    EXPECT_TRUE(w.Fps());
}

// The rider is put on the first free side with ground under it: left, right, behind, in front.
TEST(MotorbikeStates, DismountSearchesLeftRightBehindInFront) {
    struct Case {
        const char* what;
        int walls;  // how many of left, right, behind, front are blocked, in that order
        Vec3 offset;
    } cases[] = {
        {"free left", 0, {-1, 0, 0}},
        {"wall left", 1, {1, 0, 0}},
        {"walls left and right", 2, {0, 0, -1.7f}},
        {"only the front free", 3, {0, 0, 1.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        Motorbike* b = w.RideSettled("MT1");
        const Vec3 p = b->transform->Position();
        Walls(w, p, c.walls);
        w.Steps(1);
        ASSERT_TRUE(b->grounded);
        b->SetState0();
        ASSERT_EQ(b->state, 0);
        const Vec3 q = b->transform->Position();
        const Vec3 at = w.playerObject->transform.Position();
        EXPECT_NEAR(at.x, q.x + c.offset.x, 0.05f);
        EXPECT_NEAR(at.z, q.z + c.offset.z, 0.05f);
        EXPECT_NEAR(at.y, 1.0f, 0.05f) << "one unit above the ground";
        // Facing the bike.
        const Vec3 f = w.playerObject->transform.Forward();
        EXPECT_GT(glm::dot(glm::normalize(Vec3(q.x - at.x, 0, q.z - at.z)), f), 0.99f);
    }
}

TEST(MotorbikeStates, WithNoFreeSideOrNoGroundTheRiderStaysOnTheSeat) {
    for (bool pillar : {false, true}) {
        SCOPED_TRACE(pillar ? "on a pillar, ground far below" : "walled in");
        W w;
        Vec3 at = W::kOpen;
        if (pillar) {
            w.Box("Pillar", Vec3(at.x, 5, at.z), Vec3(0.5f, 10, 2.0f));
            at.y += 10;
        }
        Motorbike* b = w.RideSettled("MT1", at);
        ASSERT_TRUE(b->grounded);
        const Vec3 p = b->transform->Position();
        if (!pillar) {
            Walls(w, p, 4);
            w.Steps(1);
        }
        b->SetState0();
        ASSERT_EQ(b->state, 0);
        EXPECT_TRUE(w.playerObject->ActiveSelf());
        EXPECT_TRUE(Near(w.playerObject->transform.Position(), b->transform->Position(), 0.05f))
            << "where the rider sat";
    }
}

TEST(MotorbikeStates, ResetGoesToTheSpawnPointOnlyFromFartherThanOneUnit) {
    const struct {
        Vec3 from;
        bool moved;
    } cases[] = {{{50.5f, 0.5f, 8.5f}, false}, {{51.2f, 0.5f, 8}, true}, {{-100, 0.698f, -100}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.x);
        RegisterComponent<BikeTouch>();
        W w;
        auto* touch = w.h.world.CreateObject("Touch")->AddComponent<BikeTouch>();
        Motorbike* b = w.RideSettled("MT2", c.from, 30);
        b->transform->SetPosition(c.from);
        b->rb->SetVelocity(Vec3(1, 0, 2));
        b->ResetPosition();
        if (c.moved) {
            EXPECT_TRUE(Near(b->transform->Position(), Vec3(50, 0.5f, 8), 1e-4f));
            EXPECT_TRUE(Near(b->transform->EulerAngles(), Vec3(0, 270, 0), 0.05f));
            EXPECT_TRUE(Near(b->rb->Velocity(), Vec3(0), 1e-5f));
            EXPECT_EQ(touch->got, std::vector<std::string>{"SaveButton1Transparence"});
        } else {
            EXPECT_TRUE(Near(b->transform->Position(), c.from, 1e-4f));
            EXPECT_TRUE(touch->got.empty());
        }
    }
}

TEST(MotorbikeStates, ResetButtonOfADeliveryBikeHandsOverToItsDelivery) {
    W w;
    Motorbike* b = w.RideSettled("MT001Delivery");
    auto* delivery = b->gameObject->AddComponent<FakeDelivery>();
    const Vec3 p = b->transform->Position();
    w.input->button1Stay = true;
    w.Steps(3);
    EXPECT_EQ(delivery->resets, 3) << "every step while held";
    EXPECT_TRUE(Near(b->transform->Position(), p, 0.05f)) << "the spawn point is not used";
}

// A template without the model, wheels or sounds still mounts, rides and dismounts without
// crashing; what it lacks is skipped.
TEST(MotorbikeStates, ABikeMissingItsPartsStillWorks) {
    W w;
    w.disk.AddTemplate(R"({"name": "Bare", "tag": "Motorbike", "components": [
        {"type": "Rigidbody", "mass": 150, "constraints": "FreezeAll"},
        {"type": "BoxCollider", "size": [0.5, 1, 2]},
        {"type": "Motorbike", "maxForwardVelocity": 10}]})",
                       "Bare.json");
    log::SetQuiet(true);
    Motorbike* b = w.Ride("Bare");
    log::SetQuiet(false);
    EXPECT_EQ(b->state, 1);
    w.input->axis2 = 1;
    w.input->axis1 = 0.5f;
    w.input->button9Stay = true;
    w.Steps(20);
    b->ThirdPerson();
    w.Steps(5);
    b->grounded = true;
    b->motorcycleVelocity = 0;
    b->SetState0();
    EXPECT_EQ(b->state, 0);
    EXPECT_TRUE(w.playerObject->ActiveSelf());
}

TEST(MotorbikeCameras, SeatedEyePointDependsOnTheBike) {
    const struct {
        const char* name;
        float z;
    } cases[] = {{"MT1", 0.79f},
                 {"MT0001Delivery", 0.79f},
                 {"MT3", 0.8516056f},
                 {"BCM1", 0.7516056f},
                 {"MT001Delivery", 0.7516056f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        Motorbike* b = w.Spawn("MT1", W::kOpen, 0, c.name);
        b->SetState1();
        w.Steps(1);
        GameObject* seat = w.h.world.Find("FpsCam1");
        ASSERT_TRUE(seat);
        EXPECT_TRUE(Near(seat->transform.LocalPosition(), Vec3(0, 1.021524f, c.z), 1e-5f));
        EXPECT_EQ(seat->transform.Parent(), &b->wheelieObj->transform);
        // Seated: the camera takes the seated pose, about 17.66 degrees down.
        EXPECT_NEAR(w.cam->transform.LocalEulerAngles().x, 17.66f, 0.05f);
        EXPECT_TRUE(Near(w.h.world.Find("Cam")->transform.LocalPosition(), seat->transform.LocalPosition(), 1e-5f));
    }
}

TEST(MotorbikeCameras, EyeFollowsTheWheelieAndTheRigIsReusedByTheNextBike) {
    W w;
    Motorbike* first = w.RideSettled("MT1");
    first->wheelie = -1;
    first->SetState1();  // again: keeps the one camera component
    EXPECT_EQ(w.cam->GetComponents<MotorbikeFPSCam>().size(), 1u);
    w.Steps(1);
    GameObject* cam = w.h.world.Find("Cam");
    // Wheelie drops back a little within the step (no stick): compare against the bike's value.
    const float a = std::abs(first->wheelie);
    const Vec3 seat(0, 1.021524f, 0.79f), top(0, 1, 0.8f);
    EXPECT_TRUE(Near(cam->transform.LocalPosition(), seat + (top - seat) * a, 1e-4f));
    first->wheelie = -1;
    w.Steps(1);
    EXPECT_GT(w.cam->transform.LocalEulerAngles().x, 35.0f);

    first->wheelie = -0.5f;
    first->transform->Find("RotZ/RotX")->SetLocalEulerAngles(Vec3(0));
    w.Steps(1);
    EXPECT_NEAR(cam->transform.LocalPosition().y, (seat.y + top.y) / 2, 0.01f);

    first->wheelie = 0;
    w.Steps(5);
    first->rb->SetVelocity(Vec3(0));
    w.Steps(30);
    Dismount(w, first);
    ASSERT_EQ(first->state, 0);
    EXPECT_EQ(cam->transform.Parent(), &first->wheelieObj->transform) << "left under the last bike";

    Motorbike* second = w.Spawn("MT3", W::kOpen + Vec3(10, 0, 0));
    w.Steps(30);
    w.player->getMotorbike = second->Name();
    w.player->GetVehicle();
    w.Steps(1);
    for (const char* n : {"Cam", "CamRotY", "CamRotX"}) EXPECT_TRUE(w.h.world.Find(n)) << n;
    EXPECT_EQ(w.h.world.Find("Cam"), cam) << "the same rig";
    EXPECT_EQ(cam->transform.Parent(), &second->wheelieObj->transform);
    EXPECT_EQ(w.h.world.Find("CamRotY")->transform.Parent(), &cam->transform);
    EXPECT_EQ(w.cam->transform.Parent(), &w.h.world.Find("CamRotX")->transform);
    EXPECT_NEAR(w.h.world.Find("FpsCam1")->transform.LocalPosition().z, 0.8516056f, 1e-5f);
}

TEST(MotorbikeCameras, RightStickLooksAroundButNeverDownAndRecentresInAWheelieGesture) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    (void)b;
    w.input->axis3 = 1;
    w.input->axis4 = 1;  // pushed up: look up
    w.Steps(200);
    Transform& yaw = w.h.world.Find("CamRotY")->transform;
    Transform& pitch = w.h.world.Find("CamRotX")->transform;
    EXPECT_NEAR(yaw.LocalEulerAngles().y, 45, 0.5f);
    EXPECT_NEAR(pitch.LocalEulerAngles().x, 315, 0.5f);
    w.input->axis4 = -1;  // pulled back without throttle: pitch target 0, never down
    w.Steps(200);
    EXPECT_NEAR(math::DeltaAngle(0, pitch.LocalEulerAngles().x), 0, 0.5f);
    w.input->axis2 = 1;  // with throttle: both recentre
    w.Steps(200);
    EXPECT_NEAR(math::DeltaAngle(0, yaw.LocalEulerAngles().y), 0, 0.5f);
}

TEST(MotorbikeCameras, ViewButtonSwitchesBetweenFirstPersonAndChase) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    ASSERT_TRUE(w.Fps());
    w.input->button4Stay = true;
    w.Steps(3);  // held: one switch only
    EXPECT_TRUE(w.Tps());
    EXPECT_FALSE(w.Fps());
    w.input->button4Stay = false;
    w.Steps(1);
    w.input->button4Stay = true;
    w.Steps(1);
    EXPECT_TRUE(w.Fps());
    EXPECT_FALSE(w.Tps());
    b->ThirdPerson();
    b->ThirdPerson();
    w.Steps(1);
    EXPECT_EQ(w.cam->GetComponents<MotorbikeTPSCam>().size(), 1u);
}

TEST(MotorbikeCameras, ChaseCameraPullsInAtAWallAndSlidesBackOut) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    b->ThirdPerson();
    w.Steps(300);
    const Vec3 p = b->transform->Position();
    const Vec3 f = b->transform->Forward();
    const Vec3 farPoint = p + Vec3(0, 1.5f, 0) - 3.0f * f;
    EXPECT_TRUE(Near(w.cam->transform.Position(), farPoint, 0.1f)) << "fully pulled back";
    EXPECT_GT(glm::dot(w.cam->transform.Forward(), glm::normalize(p - w.cam->transform.Position())), 0.999f)
        << "looks at the bike";

    // A wall one unit behind the rider's head.
    const Vec3 nearPoint = p + Vec3(0, 1.25f, 0) - 0.25f * f;
    w.Box("Wall", nearPoint - 1.1f * f, Vec3(4, 4, 0.2f));
    w.Steps(30);
    auto* tps = w.Tps();
    ASSERT_TRUE(tps);
    const float toCam = glm::length(w.cam->transform.Position() - nearPoint);
    EXPECT_LT(toCam, 1.0f) << "in front of the wall";
    EXPECT_GT(toCam, 0.6f) << "at the wall, not at the head";
    EXPECT_LT(tps->lerpMidlePosition, 0.4f);
    const Vec3 lookAt = nearPoint + (p - nearPoint) * tps->lerpMidlePosition;
    EXPECT_GT(glm::dot(w.cam->transform.Forward(), glm::normalize(lookAt - w.cam->transform.Position())), 0.999f);

    // Drive off: free again, it slides back out with a time constant of about a second.
    w.h.world.Destroy(w.h.world.Find("Wall"));
    w.Steps(1);
    const float start = tps->lerpMidlePosition;
    w.Steps(50);
    EXPECT_NEAR(tps->lerpMidlePosition, 1 - (1 - start) * std::pow(1 - W::kStep, 50.0f), 0.02f);
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// A crash can leave a vehicle with no wheel on the ground: a bike stood on its tail against a
// wall, a car on its side. Once it has not moved for a moment it counts as resting: the rider may
// get off, and, left alone, it is put upright where it stands and falls back onto its wheels.
TEST(VehicleRecovery, AVehicleRestingOffItsWheelsCanBeLeftAndIsPutUpright) {
    struct Case {
        const char* name;
        bool car;
        Vec3 euler;
        bool leave;
    } cases[] = {
        {"MT1", false, {-95, 0, 0}, false},        {"MT1", false, {-95, 0, 0}, true},
        {"BCM1", false, {95, 0, 0}, false},        {"CR2", true, {0, 0, 180}, false},
        {"car1Delivery", true, {0, 0, 180}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.leave ? " left" : " waited"));
        W w;
        WheeledVehicle* v = c.car ? static_cast<WheeledVehicle*>(w.RideSettled<Car>(c.name))
                                  : static_cast<WheeledVehicle*>(w.RideSettled(c.name));
        ASSERT_EQ(v->state, 1);
        // Thrown up on its tail or onto its side; with no wheel down its rotation stays locked.
        const Vec3 p = v->transform->Position();
        v->transform->SetPositionAndRotation(p + Vec3(0, 1.2f, 0), math::Euler(c.euler));
        v->rb->SetVelocity(Vec3(0));
        w.Steps(30);
        if (!c.car) {
            ASSERT_LT(v->transform->Up().y, 0.5f) << "lies tipped over";
        }
        if (c.leave) {
            w.input->button8Stay = true;
            w.Steps(150);
            w.input->button8Stay = false;
            EXPECT_EQ(v->state, 0) << "the rider got off";
            EXPECT_GT(v->transform->Up().y, 0.95f) << "parked standing up";
            continue;
        }
        w.Steps(100);
        EXPECT_EQ(v->state, 1);
        EXPECT_GT(v->transform->Up().y, 0.95f) << "upright";
        EXPECT_GT(std::abs(v->transform->Forward().z), 0.9f) << "along the way it went";
        EXPECT_TRUE(v->grounded) << "back on its wheels";
        EXPECT_LT(glm::length(Vec3(v->transform->Position().x - p.x, 0, v->transform->Position().z - p.z)), 1.5f)
            << "where it stood";
        w.input->axis2 = 1;
        w.Steps(60);
        EXPECT_GT(v->motorcycleVelocity, 2) << "and rides on";
    }
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// The chase camera is a small ball: a wall just beside the line to its place stops it as well as
// one across it; and behind a vehicle on its tail or its side it stays level behind, never above
// looking straight down. Bikes and cars alike.
TEST(VehicleCameras, ChaseCameraKeepsOutOfWallsBesideItsLineAndLevelBehindATippedVehicle) {
    for (const char* name : {"MT1", "CR1"}) {
        SCOPED_TRACE(name);
        const bool car = name[0] == 'C';
        W w;
        WheeledVehicle* v = car ? static_cast<WheeledVehicle*>(w.RideSettled<Car>(name))
                                : static_cast<WheeledVehicle*>(w.RideSettled(name));
        v->ThirdPerson();
        w.Steps(200);
        const Vec3 p = v->transform->Position();
        const Vec3 f = v->transform->Forward();
        const Vec3 r = v->transform->Right();
        const Vec3 nearPoint = p + Vec3(0, 1.25f, 0) - 0.25f * f;
        // The corner of a building behind the vehicle, its side 0.15 to the right of the line.
        w.Box("Wall", p - 3.5f * f + r * (0.15f + 2), Vec3(4, 6, 2.6f));
        w.Steps(60);
        const Vec3 cam = w.cam->transform.Position();
        const float toWall = glm::dot(p + r * 0.15f - cam, r);
        EXPECT_GT(toWall, 0.1f) << "the camera stands clear of the wall's face";
        EXPECT_LT(glm::length(cam - nearPoint), 2.1f) << "pulled in";
        w.h.world.Destroy(w.h.world.Find("Wall"));
        w.Steps(1);

        // Stood on its tail, then on its side: the camera stays behind at the height of a rider.
        for (const Vec3 euler : {Vec3(-85, 0, 0), Vec3(0, 0, 88)}) {
            SCOPED_TRACE(euler.x);
            v->rb->constraints = RigidbodyConstraints::FreezeAll;
            v->transform->SetRotation(math::Euler(euler));
            v->SetEnabled(false);
            w.Steps(120);
            const Vec3 c = w.cam->transform.Position();
            EXPECT_LT(glm::dot(c - p, f), -2.0f) << "behind";
            EXPECT_NEAR(c.y - p.y, 1.5f, 0.4f) << "at a rider's height";
            EXPECT_GT(w.cam->transform.Forward().y, -0.6f) << "not looking straight down";
            v->SetEnabled(true);
        }
    }
}

}  // namespace
}  // namespace kal::test
