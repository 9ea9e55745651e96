// The garage as a player uses it with the keyboard: the gate opens for the player walking up, the
// stand shows an owned vehicle, "f" opens the list and hands the vehicle over, "w" and "s" and
// taps on the rows choose another, walking away closes the list, and a vehicle ridden back in and
// left there goes back to the stand once the gate has closed.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/garage/GarageGate.h"
#include "game/garage/GarageVehicle.h"
#include "game/garage/GarageVehiclesPanel.h"
#include "tests/scenarios/GarageFixture.h"

namespace kal::test {
namespace {

class GarageVisit : public GarageScenario {
protected:
    static GarageVehicle* Stand() {
        GameObject* go = GameObject::Find("Vehicle");
        return go ? go->GetComponent<GarageVehicle>() : nullptr;
    }
    static std::string Shown() {
        GarageVehicle* s = Stand();
        GameObject* v = s ? s->currentMotorbike.Get() : nullptr;
        return v ? v->name : "";
    }
    static GameObject* List() { return At("SystemManager/GarageVehiclesPanel"); }
    static std::string Row(int i) {
        return "SystemManager/GarageVehiclesPanel/Panel/Panel/Scroll/Viewport/Content/" + std::to_string(i);
    }
    static bool Highlighted(int i) {
        GameObject* row = At(Row(i));
        auto* image = row ? row->GetComponent<Image>() : nullptr;
        return image && image->color.a > 0.5f;
    }
    static GameObject* Leaf() { return At("Garage1/Gate/GateCollider"); }
    static bool GateMoving() { return At("Garage1/Gate") && At("Garage1/Gate")->GetComponent<GarageGate>(); }
    float LeafHeight() const { return Leaf()->transform.Position().y; }
};

TEST_F(GarageVisit, FirstVisitListChoosingLeavingAndTakingAVehicle) {
    EnterWorld([](Data& d) {
        d.money = 800;
        d.userMotorbikes = {{"MT1", 0, 1000}, {"MT2", 1, 2000}, {"BCM1", 3, 500}};
    });
    ASSERT_TRUE(GameObject::Find("Garage1")) << "the world loader placed the garage";
    const float closed = LeafHeight();
    EXPECT_FALSE(Stand()) << "the stand sleeps while the gate is shut";

    // Walking up to the gate opens it and wakes the stand, which shows the first owned vehicle.
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Step(5);
    ASSERT_TRUE(GateMoving()) << "the gate opens for the player on foot";
    ASSERT_TRUE(Stand());
    EXPECT_EQ(Shown(), "MT1(Clone)") << "nothing was taken before: the first owned vehicle";
    ASSERT_TRUE(game->StepUntil([&] { return !GateMoving(); }, 10)) << "the gate comes to rest open";
    EXPECT_GT(LeafHeight(), closed + 2) << "rolled up";

    // In to the spot; "f" opens the list with the shown vehicle highlighted.
    ASSERT_TRUE(WalkTo(kSpotFront, 0.3f, 10, false));
    game->Step(3);
    ASSERT_TRUE(Stand()->trigger) << "in reach of the stand";
    PressKey("f");
    ASSERT_TRUE(List()) << "the first press opens the list";
    EXPECT_EQ(TextAt(Row(0) + "/Text"), "MT1");
    EXPECT_EQ(TextAt(Row(2) + "/Text"), "BCM1");
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));
    EXPECT_FALSE(OnFoot()->control) << "the player stands still while choosing";

    // "w" on the first row does nothing; "s" steps down and stops at the last row.
    PressKey("w");
    EXPECT_EQ(Shown(), "MT1(Clone)");
    PressKey("s");
    EXPECT_EQ(Shown(), "MT2(Clone)");
    EXPECT_TRUE(Highlighted(1));
    PressKey("s");
    PressKey("s");
    EXPECT_EQ(Shown(), "BCM1(Clone)") << "the list does not wrap round";

    // A tap on another row shows that vehicle.
    Tap(Row(0));
    EXPECT_EQ(Shown(), "MT1(Clone)");
    EXPECT_TRUE(Highlighted(0));

    // "e" closes the list; the player may move again.
    PressKey("e");
    game->Step();
    EXPECT_FALSE(List());
    ASSERT_TRUE(OnFoot()->control);

    // Leaving the stand's volume closes the list. The player cannot walk while choosing, but one
    // who opens the list in mid-jump flies on out of the volume: from right against the spot, a
    // short step and a jump towards the gate, "f" in the air.
    Key("w", true);
    game->Advance(0.5);
    ReleaseAll();
    game->Advance(0.5);
    Face({49, 0, 30});
    Key("w", true);
    game->Advance(0.2);
    ASSERT_TRUE(Stand()->trigger) << "still at the spot";
    Key("space", true);
    game->Step();
    Key("space", false);
    PressKey("f");
    EXPECT_TRUE(List()) << "opened in the air, still in reach";
    game->StepUntil([&] { return !List(); }, 2);
    ReleaseAll();
    game->Step(30);
    EXPECT_FALSE(List()) << "leaving the stand closes the list";
    EXPECT_FALSE(Stand()->trigger);
    EXPECT_TRUE(OnFoot()->control);
    ASSERT_TRUE(WalkTo(kSpotFront, 0.3f, 10, false));
    game->Step(3);

    // Two presses: the list, then the vehicle, which the player now rides under its plain name.
    PressKey("f");
    ASSERT_TRUE(List());
    PressKey("s");
    ASSERT_EQ(Shown(), "MT2(Clone)");
    PressKey("f");
    game->Step(2);
    EXPECT_FALSE(List()) << "taking the vehicle closes the list";
    EXPECT_FALSE(PlayerObject()) << "the player rides";
    GameObject* bike = GameObject::Find("MT2");
    ASSERT_TRUE(bike) << "the vehicle keeps its plain name in the world";
    EXPECT_EQ(Vehicle::Of(bike)->State(), 1);
    EXPECT_EQ(Database::data.lastUsedMotorbike, "MT2");
    EXPECT_EQ(Shown(), "") << "the spot stays empty until the gate opens again";

    // Ride out into the yard: the gate closes behind the vehicle and the stand goes to sleep.
    ASSERT_TRUE(RideTo(bike, {49, 0, 25}, 1.5f, 20, 4));
    ASSERT_TRUE(game->StepUntil([&] { return !Stand() && !GateMoving(); }, 12)) << "the gate shuts behind";
    EXPECT_NEAR(LeafHeight(), closed, 0.02f);
    EXPECT_TRUE(GameObject::Find("MT2")) << "a vehicle taken out belongs to the world";
}

TEST_F(GarageVisit, RidingInOpensTheGateOnlyAndAVehicleLeftInsideReturnsToTheStand) {
    EnterWorld([](Data& d) {
        d.money = 800;
        d.userMotorbikes = {{"MT1", 0, 1000}, {"MT3", 2, 3000}};
        d.lastUsedMotorbike = "MT3";
    });
    // The last vehicle taken is not out in the world (a new run): the stand shows it again.
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Step(5);
    ASSERT_TRUE(Stand());
    EXPECT_EQ(Shown(), "MT3(Clone)");
    ASSERT_TRUE(WalkTo(kSpotFront, 0.3f, 10, false));
    game->Step(3);
    PressKey("f");
    PressKey("f");
    GameObject* bike = GameObject::Find("MT3");
    ASSERT_TRUE(bike);

    // Out and far enough for the gate to shut, then back in riding: the gate opens, the stand sleeps.
    ASSERT_TRUE(RideTo(bike, {49, 0, 22}, 1.5f, 20, 2));
    ASSERT_TRUE(RideTo(bike, {57, 0, 28}, 1.5f));
    ASSERT_TRUE(game->StepUntil([&] { return !Stand() && !GateMoving(); }, 12));
    ASSERT_TRUE(RideTo(bike, {49, 0, 21}, 1.0f));
    ASSERT_TRUE(RideTo(bike, {49, 0, 13.5f}, 0.8f, 20, 6));
    EXPECT_TRUE(GateMoving() || LeafHeight() > 2) << "the gate opened for the vehicle";
    EXPECT_FALSE(Stand()) << "arriving riding does not wake the stand";

    // Leave it there and walk away: the gate waits while the vehicle stands inside, and shuts
    // once the player is more than 10 units from the garage; the vehicle goes back to the garage.
    ASSERT_TRUE(GetOff(bike));
    ASSERT_TRUE(OnFoot());
    EXPECT_FALSE(Stand()) << "getting off inside does not wake the stand either";
    ASSERT_TRUE(WalkTo({49, 0, 20.6f}, 0.5f, 15)) << "out of the gate's volume, still near";
    game->Advance(1);
    EXPECT_TRUE(GameObject::Find("MT3")) << "still parked inside";
    EXPECT_FALSE(GateMoving()) << "the gate stays open while a vehicle stands in the garage";
    ASSERT_TRUE(WalkTo({49, 0, 28}, 0.5f, 15));
    ASSERT_TRUE(game->StepUntil([&] { return !GateMoving() && !GameObject::Find("MT3"); }, 12))
        << "shut, and the vehicle left inside is gone from the world";

    // Back on foot: the stand offers that vehicle again.
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Step(5);
    ASSERT_TRUE(Stand());
    EXPECT_EQ(Shown(), "MT3(Clone)");
}

}  // namespace
}  // namespace kal::test
