// The motorbike's physics step: throttle, brake and reverse, steering and the speed cap, input
// cut off, horn, exit delay, wheelie rule and engine pitch, on the real templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "tests/game/vehicles/MotorbikeWorld.h"

namespace kal::test {
namespace {

using W = MotorbikeWorld;

// The cap moves a fixed share of the remaining gap toward its target on each step, so its value
// can be predicted from the step count alone. The test checks three things: the climb from zero,
// that speed stays under the cap, and that a dismount and remount do not start the climb again.
TEST(MotorbikeDriving, SpeedCapStartsAtZeroOnTheFirstRideAndIsKeptAfterwards) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    ASSERT_EQ(b->state, 1);
    ASSERT_TRUE(b->grounded);
    // Settling took 75 steps at throttle 0: the cap has been following its target since the mount.
    const float top = b->maxForwardVelocity;
    // With 50 steps to the second, kStep is 0.02 and 0.98^77 is about 0.21, so the cap should
    // stand near 0.79 of top. Two steps more or less change that by under 0.01 of top, well inside
    // the tolerance of 0.05.
    const float expectedAfterSettle = top * (1 - std::pow(1 - W::kStep, 77.0f));
    EXPECT_NEAR(b->steeringForwardVelocityLimit, expectedAfterSettle, 0.05f * top);

    w.input->axis2 = 1;
    float fastest = 0;
    for (int i = 0; i < 300; ++i) {
        w.Steps(1);
        // The cap is applied before the physics step, which may add one step of acceleration.
        EXPECT_LE(b->motorcycleVelocity, b->steeringForwardVelocityLimit + 0.5f) << "step " << i;
        fastest = std::max(fastest, b->motorcycleVelocity);
    }
    // Without this lower bound a bike that hardly moved would pass the loop above. After 300 more
    // steps the cap has practically reached top, so the cap no longer limits the result.
    EXPECT_GT(fastest, 0.9f * top);
    EXPECT_LE(fastest, top + 0.5f);

    // Brake to rest, get off, get on again: the cap is where it was.
    w.input->axis2 = -1;
    // Back input brakes first and then reverses, so by the end of these 300 steps the bike may be
    // rolling backward. Releasing the throttle while rolling backward brakes as well, and the 60
    // steps that follow bring it to the rest that a dismount needs.
    w.Steps(300);
    w.input->axis2 = 0;
    w.Steps(60);
    const float capBefore = b->steeringForwardVelocityLimit;
    w.input->button8Stay = true;
    // 60 steps are 1.2 seconds, longer than the one-second exit delay.
    w.Steps(60);
    w.input->button8Stay = false;
    ASSERT_EQ(b->state, 0);
    w.Steps(10);
    w.player->getMotorbike = b->Name();
    w.player->GetVehicle();
    ASSERT_EQ(b->state, 1);
    // One step is enough to tell the two outcomes apart: a cap restarted from zero would now be at
    // only 0.02 of top, while a kept one has hardly moved.
    w.Steps(1);
    EXPECT_NEAR(b->steeringForwardVelocityLimit, capBefore, 0.05f * top);
}

// Each row gets a fresh world and a single physics step, so the torques come from that row's speed
// and throttle alone. The rows also fix the scale: half throttle gives 500 forward, but half back
// input gives only -250, so reverse has half the drive.
TEST(MotorbikeDriving, ThrottleZeroCoastsWhenRollingAndHoldsAtRestBackInputBrakesThenReverses) {
    struct Case {
        const char* what;
        float speed;
        float throttle;
        bool brake;
        float motor;
    } cases[] = {
        {"rolling forward, throttle released", 6, 0, false, 0},  {"standing, throttle released", 0, 0, true, 0},
        {"rolling backward, throttle released", -1, 0, true, 0}, {"rolling forward, back input", 6, -1, true, 0},
        {"standing, half back input", 0, -0.5f, false, -250},    {"half throttle", 3, 0.5f, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        Motorbike* b = w.RideSettled("MT2");
        // The cap is still climbing after the settling steps; raising it to the maximum keeps it
        // from interfering with the speed set next.
        b->steeringForwardVelocityLimit = b->maxForwardVelocity;
        W::SetForwardSpeed(b, c.speed);
        w.input->axis2 = c.throttle;
        const Vec3 before = b->rb->Velocity();
        w.Steps(1);
        EXPECT_EQ(b->breakForce, c.brake);
        // Only the rear wheels are driven and braked. The front pair must stay at zero torque in
        // every row, including the braking ones.
        for (WheelCollider* wheel : {b->backLeftWheelCollider.Get(), b->backRightWheelCollider.Get()}) {
            EXPECT_FLOAT_EQ(wheel->brakeTorque, c.brake ? 400.0f : 0.0f);
            EXPECT_FLOAT_EQ(wheel->motorTorque, c.motor);
        }
        for (WheelCollider* wheel : {b->frontLeftWheelCollider.Get(), b->frontRightWheelCollider.Get()}) {
            EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.0f);
            EXPECT_FLOAT_EQ(wheel->motorTorque, 0.0f);
        }
        if (c.speed > 1 && c.throttle == 0) {
            EXPECT_GT(b->motorcycleVelocity, 0.9f * c.speed) << "coasts";
        }
        // The standing row also brakes but is left out, because a speed of zero cannot get any
        // lower.
        if (c.brake && c.speed != 0) {
            EXPECT_LT(glm::length(b->rb->Velocity()), glm::length(before));
        }
    }
}

// The velocity is signed along the bike, so reversing gives negative values and the strongest
// reverse is the minimum. The limit is checked on the length of the whole velocity vector, which
// also counts sideways and vertical motion.
TEST(MotorbikeDriving, ReverseNeverExceedsTheBackwardLimitOnTheGround) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    w.input->axis2 = -1;
    float slowest = 0;
    for (int i = 0; i < 200; ++i) {
        w.Steps(1);
        slowest = std::min(slowest, b->motorcycleVelocity);
        // Clamped before each physics step; one step of reverse torque may add a little.
        EXPECT_LE(glm::length(b->rb->Velocity()), 1.5f + 0.3f);
    }
    EXPECT_LT(slowest, -1.2f) << "it does reverse";
}

// The expected angles drop 1.5 degrees per unit of speed: 45 - 1.5 * 10 = 30 and 45 - 1.5 * 20 =
// 15. At 28 the same line would give 3, so the last row shows that the angle stops narrowing at
// 15.
TEST(MotorbikeDriving, SteeringAngleNarrowsWithSpeed) {
    const struct { float speed, angle; } cases[] = {{0, 45}, {10, 30}, {20, 15}, {28, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        W w;
        Motorbike* b = w.RideSettled("MT3");
        // The cap has to stay above the fastest row. Full steering pulls it toward 5, but one step
        // only takes it from 30 to 29.5, still over 28; after five steps it would be below 28 and
        // cut the speed under test.
        b->steeringForwardVelocityLimit = 30;
        W::SetForwardSpeed(b, c.speed);
        w.input->axis1 = 1;
        w.Steps(1);
        EXPECT_NEAR(b->steering, c.angle, 0.3f);
        // The inner (right) wheel turns a little further than the outer one, about the angle.
        const float left = b->frontLeftWheelCollider->steerAngle, right = b->frontRightWheelCollider->steerAngle;
        EXPECT_NEAR((left + right) / 2, c.angle, 0.3f);
        EXPECT_LT(left, c.angle);
        EXPECT_GT(right, c.angle);
        // The animator value is centred on 0.5 for straight ahead: 45 degrees gives 0.95 and 15
        // degrees gives 0.65.
        EXPECT_NEAR(b->motorcycleAnimator->GetFloat("Steer"), c.angle / 100 + 0.5f, 0.01f);
    }
}

// The throttle stays at zero, so the cap is seen to follow the steering input even when the bike
// is not being driven.
TEST(MotorbikeDriving, FullSteeringPullsTheCapDownToFiveOverAboutASecond) {
    W w;
    Motorbike* b = w.RideSettled("MT3");
    const float top = b->maxForwardVelocity;
    b->steeringForwardVelocityLimit = top;
    w.input->axis1 = 1;
    w.Steps(50);
    // blend by dt each step: after one second about 1/e of the way is left.
    const float expected = 5 + (top - 5) * std::pow(1 - W::kStep, 50.0f);
    EXPECT_NEAR(b->steeringForwardVelocityLimit, expected, 0.1f);
    w.Steps(250);
    EXPECT_NEAR(b->steeringForwardVelocityLimit, 5, 0.1f);
}

// With control off, the stored axes are no longer read from the sticks but shrink by a constant
// factor per step, although the sticks and three buttons are held throughout.
TEST(MotorbikeDriving, ControlOffFadesInputsAndVelocityAndIgnoresButtons) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    b->steeringForwardVelocityLimit = b->maxForwardVelocity;
    w.input->axis1 = 1;
    w.input->axis2 = 1;
    w.input->axis3 = 0.5f;
    w.input->axis4 = -1;
    // One step with control still on loads the stick values into the axes; without it the fade
    // would start from zero and show nothing.
    w.Steps(1);
    ASSERT_FLOAT_EQ(b->leftAxis.x, 1);
    W::SetForwardSpeed(b, 8);
    b->control = false;
    // The exit delay is marked as served, so it cannot be the reason the exit is ignored once the
    // bike has slowed down.
    b->dontExitImediatly = 1;
    w.input->button8Stay = true;
    w.input->button9Stay = true;
    w.input->button1Stay = true;
    const Vec3 startPos = b->transform->Position();
    w.Steps(1);
    // k is 1 - 7 * 0.02 = 0.86, so after one step an axis of 1 reads 0.86 and one of 0.5 reads
    // 0.43. The sign is kept: -1 becomes -0.86.
    const float k = 1 - 7 * W::kStep;
    EXPECT_NEAR(b->leftAxis.x, k, 1e-4f);
    EXPECT_NEAR(b->leftAxis.y, k, 1e-4f);
    EXPECT_NEAR(b->rightAxis.x, 0.5f * k, 1e-4f);
    EXPECT_NEAR(b->rightAxis.y, -k, 1e-4f);
    w.Steps(99);
    EXPECT_NEAR(b->leftAxis.y, std::pow(k, 100.0f), 1e-3f);
    EXPECT_LT(std::abs(b->motorcycleVelocity), 0.5f);
    EXPECT_EQ(b->state, 1) << "exit ignored";
    EXPECT_FALSE(b->horn->IsPlaying()) << "horn ignored";
    // The ten units leave room to roll out from a speed of 8, whereas a reset would move the bike
    // to its spawn point.
    EXPECT_LT(glm::length(b->transform->Position() - startPos), 10.0f) << "reset ignored";
}

TEST(MotorbikeDriving, HornPlaysOncePerPress) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    AudioSource* horn = b->horn.Get();
    w.input->button9Stay = true;
    w.Steps(1);
    EXPECT_TRUE(horn->IsPlaying());
    // Stopping the sound by hand means a later IsPlaying can only come from a new start, not from
    // the first press still sounding.
    horn->Stop();
    w.Steps(30);
    EXPECT_FALSE(horn->IsPlaying()) << "holding does not repeat";
    w.input->button9Stay = false;
    // A step has to run with the button up, because playHorn is cleared inside the step; a release
    // and press between two steps would go unnoticed.
    w.Steps(1);
    EXPECT_FALSE(b->playHorn);
    w.input->button9Stay = true;
    w.Steps(1);
    EXPECT_TRUE(horn->IsPlaying()) << "a new press plays again";
}

TEST(MotorbikeDriving, ExitRefusedWhileMovingAndTakenAtRestAfterASecond) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    b->steeringForwardVelocityLimit = b->maxForwardVelocity;
    w.input->axis2 = 1;
    w.Steps(40);
    ASSERT_GT(b->motorcycleVelocity, 2);
    w.input->axis2 = 0;
    w.input->button8Stay = true;
    // At 0.99 the next step completes the delay, so the exit is really attempted there and refused
    // because of the speed. The refusal sets the counter back to zero.
    b->dontExitImediatly = 0.99f;
    w.Steps(1);
    EXPECT_EQ(b->state, 1) << "moving: refused";
    EXPECT_NEAR(b->dontExitImediatly, 0, 1e-6f) << "the delay restarts";

    // Brake to rest while holding exit: the dismount comes within a second of stopping.
    w.input->axis2 = -1;
    int restStep = -1;
    for (int i = 0; i < 600 && b->state == 1; ++i) {
        // The back input is released as soon as the bike is nearly at rest, since holding it would
        // drive the bike into reverse and keep refusing the exit. restStep makes this happen only
        // once.
        if (std::abs(b->motorcycleVelocity) <= 0.1f && restStep < 0) {
            restStep = i;
            w.input->axis2 = 0;
        }
        w.Steps(1);
    }
    EXPECT_EQ(b->state, 0);
    EXPECT_TRUE(w.playerObject->ActiveSelf());
}

TEST(MotorbikeDriving, ExitAtRestNeedsOneSecondOfRiding) {
    W w;
    // Ride is used here without the settling steps, because those 75 steps would already use up
    // the one-second delay. 45 steps are 0.9 seconds and the further 15 make 1.2.
    Motorbike* b = w.Ride("MT1");
    w.input->button8Stay = true;
    w.Steps(45);
    EXPECT_EQ(b->state, 1) << "less than a second";
    w.Steps(15);
    EXPECT_EQ(b->state, 0);
}

// Every row has throttle, right stick pulled back and a speed of 6, above the two units per second
// a wheelie needs. Only the input type and the two buttons decide: a keyboard needs both, while
// joystick and touch need neither.
TEST(MotorbikeDriving, KeyboardWheelieNeedsButtons13And20) {
    const struct {
        int type;
        bool b13, b20;
        bool wheelie;
    } cases[] = {
        {InputManager::kKeyboard, false, false, false}, {InputManager::kKeyboard, true, false, false},
        {InputManager::kKeyboard, false, true, false},  {InputManager::kKeyboard, true, true, true},
        {InputManager::kJoystick, false, false, true},  {InputManager::kTouch, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " b13 " << c.b13 << " b20 " << c.b20);
        W w;
        Motorbike* b = w.RideSettled("MT1");
        w.input->inputType = c.type;
        b->steeringForwardVelocityLimit = b->maxForwardVelocity;
        W::SetForwardSpeed(b, 6);
        w.input->axis2 = 1;
        w.input->axis4 = -1;
        w.input->button13Stay = c.b13;
        w.input->button20Stay = c.b20;
        w.Steps(1);
        if (c.wheelie) {
            EXPECT_NEAR(b->wheelie, -W::kStep, 1e-4f);
            // A wheelie of -1 stands for 45 degrees, so one step of -0.02 tilts by 0.9 degrees.
            // Euler angles are read as 0 to 360, hence 359.1 rather than -0.9.
            EXPECT_NEAR(b->wheelieObj->transform.LocalEulerAngles().x, 360 - 45 * W::kStep, 1e-2f);
        } else {
            EXPECT_FLOAT_EQ(b->wheelie, 0);
        }
    }
}

TEST(MotorbikeDriving, WheelieFallsBackBelowTwoUnitsPerSecond) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    w.input->inputType = InputManager::kJoystick;
    b->wheelie = -0.8f;
    w.input->axis2 = 1;
    w.input->axis4 = -1;
    b->rb->SetVelocity(Vec3(0));
    b->steeringForwardVelocityLimit = 0;  // keeps it slow
    w.Steps(1);
    // The stick still asks for a wheelie, but at this speed the value shrinks by a tenth per step
    // instead: -0.8 becomes -0.72.
    EXPECT_NEAR(b->wheelie, -0.8f * (1 - 5 * W::kStep), 1e-4f);
}

// Pitch is 0.5 at rest and gains up to maxSoundPitch with speed; a full wheelie at rest adds 0.25.
// Both engine sounds share the same pitch.
TEST(MotorbikeDriving, EnginePitchFollowsSpeedAndWheelie) {
    W w;
    Motorbike* b = w.RideSettled("MT2");
    w.Steps(1);
    EXPECT_NEAR(b->sound1->pitch, 0.5f, 0.02f) << "at rest";
    EXPECT_FLOAT_EQ(b->sound1->pitch, b->sound2->pitch);

    b->steeringForwardVelocityLimit = b->maxForwardVelocity;
    W::SetForwardSpeed(b, b->maxForwardVelocity);
    w.input->axis2 = 1;
    w.Steps(1);
    EXPECT_NEAR(b->sound1->pitch, 0.5f + b->maxSoundPitch, 0.01f) << "at top speed";
    W::SetForwardSpeed(b, b->maxForwardVelocity * 1.5f);
    w.Steps(1);
    EXPECT_LE(b->sound1->pitch, 0.5f + b->maxSoundPitch + 1e-4f) << "capped";

    W::SetForwardSpeed(b, 0);
    w.input->axis2 = 0;
    w.Steps(10);
    // The wheelie is set after the ten steps because it falls back at rest; set before them, only
    // about a third would be left (0.9^10 is 0.35).
    b->wheelie = -1;
    w.Steps(1);
    EXPECT_NEAR(b->sound1->pitch, 0.75f, 0.02f) << "full wheelie at rest";
}

// sound1 carries the load and sound2 the idle. At rest they stand at 0.25 and 0.8 of full volume,
// and a second of full throttle takes them to 1 and 0.
TEST(MotorbikeDriving, ThrottleRaisesTheLoadSoundAndLowersTheIdle) {
    W w;
    Motorbike* b = w.RideSettled("MT1");
    const float full = b->engineSoundVolume;
    EXPECT_NEAR(b->sound1->volume, 0.25f * full, 0.01f);
    EXPECT_NEAR(b->sound2->volume, 0.8f * full, 0.01f);
    w.input->axis2 = 1;
    w.Steps(50);
    EXPECT_NEAR(b->sound1->volume, full, 0.01f);
    EXPECT_NEAR(b->sound2->volume, 0, 0.01f);
}

// Every template rides up a kerb and round a tight turn at full throttle without falling over or
// getting stuck.
TEST(MotorbikeDriving, EveryBikeClimbsAKerbAndTurnsUpright) {
    for (const char* name : {"MT1", "MT2", "MT3", "BCM1", "MT001Delivery", "Motorbike2Delivery"}) {
        SCOPED_TRACE(name);
        W w;
        Motorbike* b = w.RideSettled(name);
        // A pavement 0.15 high, 12 units ahead, met at 30 degrees.
        GameObject* kerb = w.Box("Pavement", W::kOpen + Vec3(0, 0.075f - 0.698f, 40), Vec3(60, 0.15f, 56));
        // Before this turn the near face lies 40 - 56 / 2 = 12 units ahead. The 0.698 taken off
        // the height is that of the bike's origin above the ground, so the box rests on the ground
        // with its top at 0.15.
        kerb->transform.SetRotation(math::Euler(0, 30, 0));
        w.input->axis2 = 1;
        w.Steps(200);
        EXPECT_GT(b->transform->Position().y, 0.698f + 0.1f) << "on the pavement";
        EXPECT_GT(b->transform->Up().y, 0.95f) << "upright";
        EXPECT_GT(b->motorcycleVelocity, 0.5f * b->maxForwardVelocity)
            << "not held up (the wheels roll against a resistance)";
        w.input->axis1 = 1;
        w.Steps(300);
        EXPECT_GT(b->transform->Up().y, 0.95f) << "upright in the turn";
        EXPECT_TRUE(b->grounded);
        // Full steering draws the cap down to 5, and 300 steps leave almost nothing of the
        // original gap, so a bike held at full throttle should run right at the cap.
        EXPECT_NEAR(b->motorcycleVelocity, 5, 1.0f) << "full steering holds it near five units per second";
    }
}

// Without a rider the physics inputs have no effect: the cap does not even begin to climb from
// zero, and the frozen body stays exactly where it was spawned.
TEST(MotorbikeDriving, AParkedBikeIgnoresInputAndStaysSilent) {
    W w;
    Motorbike* b = w.Spawn("MT1");
    w.input->axis2 = 1;
    w.input->button9Stay = true;
    w.Steps(50);
    EXPECT_EQ(b->state, 0);
    EXPECT_FLOAT_EQ(b->steeringForwardVelocityLimit, 0);
    EXPECT_FALSE(b->sound1->IsActiveAndEnabled());
    EXPECT_FALSE(b->sound2->IsActiveAndEnabled());
    EXPECT_FALSE(b->horn->IsPlaying());
    EXPECT_NEAR(glm::length(b->transform->Position() - W::kOpen), 0, 1e-4f);
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// After a stop with the brake let go early a bike creeps on. Its wheels roll against a
// resistance, so a coasting bike comes to rest on flat ground within a few seconds; and holding
// the get-off button below walking pace brakes it to rest so that the rider gets off.
TEST(MotorbikeDriving, ACreepingBikeComesToRestAndHoldingGetOffStopsItForTheDismount) {
    for (const char* name : {"MT1", "BCM1", "MT001Delivery"}) {
        SCOPED_TRACE(name);
        {
            W w;
            Motorbike* b = w.RideSettled(name);
            W::SetForwardSpeed(b, 2.5f);
            // One step brings motorcycleVelocity in line with the speed just set before the loop
            // tests it.
            w.Steps(1);
            float seconds = 0;
            while (b->motorcycleVelocity > 0.1f && seconds < 20) w.Steps(1), seconds += W::kStep;
            std::printf("[ coast    ] %s from 2.5 units/s to rest in %.2f s\n", name, seconds);
            // Falling from 2.5 to 0.1 in between 1 and 6 seconds means an average loss of 0.4 to
            // 2.4 units per second each second. The 20-second limit above only ends the loop if
            // the bike never stops.
            EXPECT_LT(seconds, 6) << "comes to rest";
            EXPECT_GT(seconds, 1) << "rolls on a little";
        }
        {
            W w;
            Motorbike* b = w.RideSettled(name);
            W::SetForwardSpeed(b, 2.4f);
            // No back input is given, so the held button alone has to slow the bike down and then
            // complete the dismount.
            w.input->button8Stay = true;
            float seconds = 0;
            while (b->state == 1 && seconds < 10) w.Steps(1), seconds += W::kStep;
            w.input->button8Stay = false;
            std::printf("[ get off  ] %s from 2.4 units/s, holding get off: off in %.2f s\n", name, seconds);
            EXPECT_EQ(b->state, 0) << "the rider got off";
            EXPECT_LT(seconds, 2.5f);
        }
    }
}

// Rolling resistance keeps a fast bike coasting: it is a small force, not a brake.
TEST(MotorbikeDriving, AFastBikeStillCoastsFar) {
    W w;
    Motorbike* b = w.RideSettled("MT2");
    // The cap is lifted first so that any loss of speed comes from rolling and not from a cap
    // still climbing after the mount. Going from 12 to no less than 10.5 allows a loss of at most
    // 1.5 in the second.
    b->steeringForwardVelocityLimit = b->maxForwardVelocity;
    W::SetForwardSpeed(b, 12);
    w.Steps(50);
    EXPECT_GT(b->motorcycleVelocity, 10.5f) << "one second of coasting loses little";
}

}  // namespace
}  // namespace kal::test
