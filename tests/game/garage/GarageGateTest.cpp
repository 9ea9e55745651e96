// The garage gate: how the leaf moves, when the stand wakes and sleeps, the 10-unit rule, and the
// requests that find the gate where it already is.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/garage/Garage.h"
#include "game/garage/GarageGate.h"
#include "game/garage/GarageGateCleanArea.h"
#include "game/garage/GarageGateTrigger.h"
#include "tests/game/garage/GarageWorld.h"

namespace kal::test {
namespace {

constexpr float kDt = PlayerWorld::kDt;

class GarageGateWorld : public ::testing::Test {
protected:
    void SetUp() override {
        w.PlaceGarage();
        w.SpawnPlayer(Outside());
        w.Step(2);
        closed = Leaf().Position();
    }
    Vec3 Outside() const { return w.InGarage({0, 1, -12}); }
    Vec3 AtGate() const { return w.InGarage({0, 0, -5}); }
    // Out of the gate's volume, within 10 units of the garage.
    Vec3 Near() const { return w.InGarage({0, 0, -8}); }
    Transform& Leaf() const { return w.Child("Gate/GateCollider")->transform; }
    GarageGate* Moving() const { return w.Child("Gate")->GetComponent<GarageGate>(); }
    GarageGateTrigger* Trigger() const { return w.Child("Gate/GarageGateTrigger")->GetComponent<GarageGateTrigger>(); }
    bool StandAwake() const { return w.Child("Vehicle")->ActiveSelf(); }
    // Frames until the gate's motion ends, in seconds; -1 if it does not within `limit`.
    float SecondsUntilStill(float limit = 10) {
        for (int i = 1; i <= static_cast<int>(limit / kDt); ++i) {
            w.Step();
            if (!Moving()) return i * kDt;
        }
        return -1;
    }

    GarageWorld w;
    Vec3 closed;
};

TEST_F(GarageGateWorld, OpensForThePlayerWakingTheStandOnItsFirstFrameAndSlowsAsItArrives) {
    w.Own({{"MT1", 0, 1000}});
    w.Go(AtGate());
    ASSERT_TRUE(Moving()) << "the player walked into the gate's volume";
    EXPECT_TRUE(w.garage->GetComponent<Garage>());
    const Vec3 open = w.Child("Gate/OpenTarget")->transform.Position();
    const Vec3 before = Leaf().Position();
    w.Step();
    EXPECT_TRUE(StandAwake()) << "woken on the first frame of the opening, long before it is open";
    // Each frame covers the frame time's fraction of the remaining way.
    EXPECT_NEAR(glm::distance(Leaf().Position(), before), glm::distance(open, before) * kDt, 1e-4f);
    EXPECT_EQ(w.Stand()->currentMotorbike->name, "MT1(Clone)");
    const float opening = SecondsUntilStill();
    EXPECT_GT(opening, 4) << "an ease-out: the last centimetres take long";
    EXPECT_LT(opening, 7);
    EXPECT_NEAR(glm::distance(Leaf().Position(), open), 0, 1e-5f) << "set exactly onto the target";
}

TEST_F(GarageGateWorld, WithNothingOwnedOrArrivingRidingTheStandSleeps) {
    w.Go(AtGate());
    ASSERT_TRUE(Moving());
    w.Step(5);
    EXPECT_FALSE(StandAwake()) << "nothing owned";
    Trigger()->SetGateClose();
    ASSERT_GT(SecondsUntilStill(), 0);

    // A vehicle coming in opens the gate for itself only.
    w.Own({{"MT1", 0, 1000}});
    w.Go(Near());
    Trigger()->SetGateOpen(false);
    w.Step(5);
    EXPECT_TRUE(Moving());
    EXPECT_FALSE(StandAwake()) << "opened for a vehicle";
    // The player on foot arriving during that opening keeps its setting.
    w.Go(AtGate());
    EXPECT_FALSE(StandAwake());
}

TEST_F(GarageGateWorld, MoreThanTenUnitsAwayClosesAndTheClosedGateClearsItsRoom) {
    w.Own({{"MT1", 0, 1000}});
    w.Go(AtGate());
    ASSERT_GT(SecondsUntilStill(), 0);
    // A vehicle left standing in the room: leaving the volume does not close the gate.
    Ref<GameObject> left = w.Park("MT2", "MT2", w.InGarage({0.5f, 0, 2.5f}));
    w.Step(2);
    w.Go(Near());
    w.Step(10);
    EXPECT_FALSE(Moving()) << "open while a vehicle stands inside";

    // Exactly 10 units from the garage's root changes nothing; beyond, the gate closes.
    w.playerObject->transform.SetPosition(w.garage->transform.Position() + Vec3(6, 0, -8));
    w.Step(5);
    EXPECT_FALSE(Moving());
    EXPECT_TRUE(w.garage->GetComponent<Garage>());
    w.playerObject->transform.SetPosition(w.garage->transform.Position() + Vec3(6, 0, -8.01f));
    w.Step();
    ASSERT_TRUE(Moving());
    w.Step();
    EXPECT_FALSE(w.garage->GetComponent<Garage>()) << "its work is done";
    EXPECT_TRUE(StandAwake()) << "the stand sleeps only once the gate has shut";
    ASSERT_GT(SecondsUntilStill(), 0);
    EXPECT_NEAR(glm::distance(Leaf().Position(), closed), 0, 1e-5f);
    EXPECT_FALSE(StandAwake());
    w.Step();
    EXPECT_FALSE(left) << "the vehicle left inside went back to the garage";

    // A close request on a closed gate: a motion that finds the leaf closed and removes itself.
    Trigger()->SetGateClose();
    EXPECT_GT(SecondsUntilStill(1), 0);
    EXPECT_NEAR(glm::distance(Leaf().Position(), closed), 0, 1e-5f);
}

TEST_F(GarageGateWorld, AnOpenRequestOnAnOpenGateMovesNothing) {
    w.Own({{"MT1", 0, 1000}});
    w.Go(Near());
    Trigger()->SetGateOpen(false);
    ASSERT_GT(SecondsUntilStill(), 0);
    const Vec3 open = Leaf().Position();
    Trigger()->SetGateOpen(true);
    w.Step();
    EXPECT_FALSE(Moving()) << "removed at its first frame";
    EXPECT_EQ(Leaf().Position(), open);
    EXPECT_FALSE(StandAwake()) << "the open gate does not wake the stand";
}

}  // namespace
}  // namespace kal::test
