// The garage stand and its list: which owned vehicle it shows, how it shows it, handing it over,
// clearing the spot, the button-8 lessons of the touch controls, and the list's keys and rows.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/garage/GarageVehiclesPanel.h"
#include "game/garage/GarageVehiclesPanelItem.h"
#include "game/input/InputManager.h"
#include "tests/game/garage/GarageWorld.h"

namespace kal::test {
namespace {

// The choice is tested without a world: PickIndex gets the owned list, the last used name and a
// callback that tells whether a name is out. Its result is a position in the list, so BCM1 gives 2
// although its second field is 3.
TEST(GarageStandChoice, TheLastVehicleTakenUnlessItIsOutElseTheFirstOneNotOut) {
    const std::vector<MotorbikeData> owned = {{"MT1", 0, 1}, {"MT2", 1, 1}, {"BCM1", 3, 1}};
    struct Case {
        const char* lastUsed;
        std::vector<std::string> out;  // names with an object in the world
        int want;
    };
    // In the fifth case MT2 was used last but is out, and so is MT1, which leaves BCM1 at index 2.
    // With all three out there is no free vehicle, and the result falls back to 0 rather than to
    // an invalid index.
    const Case cases[] = {
        {"", {}, 0},
        {"BCM1", {}, 2},      // after a restart: shown again
        {"Ghost", {}, 0},     // not owned: the first one
        {"MT1", {"MT1"}, 1},  // out in the world: the first one that is not
        {"MT2", {"MT2", "MT1"}, 2},
        {"MT1", {"MT1", "MT2", "BCM1"}, 0},  // every one out: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastUsed);
        auto isOut = [&](const std::string& n) { return std::find(c.out.begin(), c.out.end(), n) != c.out.end(); };
        EXPECT_EQ(GarageVehicle::PickIndex(owned, c.lastUsed, isOut), c.want);
    }
}

// Drives the stand directly, without the gate: tests fill the owned list first, then call Wake(),
// since the vehicle to show is picked on waking. AtSpot() must come before Press8(), because the
// button acts for a player inside the stand's volume.
class GarageStand : public ::testing::Test {
protected:
    void SetUp() override {
        w.PlaceGarage();
        touch = w.AddTouchMessages();
        // The player starts well outside the stand's volume, so each test decides when the entry
        // happens.
        w.SpawnPlayer(w.InGarage({0, 1, -12}));
        w.Step(2);
    }
    // Wakes the stand as the gate does.
    void Wake() {
        w.Child("Vehicle")->SetActive(true);
        w.Step();
    }
    // Null while the spot is empty, for example after a handover.
    GameObject* Shown() const { return w.Stand()->currentMotorbike.Get(); }
    // In the stand's volume, in front of its spot.
    void AtSpot() { w.Go(w.InGarage({0, 0, -2.65f})); }
    void Press8() { w.PressButton8(); }
    // Doubles as the open or closed check: null means that no list hangs under the system manager.
    GameObject* List() const {
        Transform* t = w.systemManager->transform.Find("GarageVehiclesPanel");
        return t ? t->gameObject : nullptr;
    }
    // Needs an open list, as List() is dereferenced unchecked; Row(), Highlighted() and TapRow()
    // inherit this condition.
    GarageVehiclesPanel* Panel() const { return List()->GetComponent<GarageVehiclesPanel>(); }
    // Rows are found by name, which is their index written as text, starting at "0".
    GameObject* Row(int i) const {
        Transform* t = Panel()->content->transform.Find(std::to_string(i));
        return t ? t->gameObject : nullptr;
    }
    // The highlight is read from the opacity of the row's image. The row must exist.
    bool Highlighted(int i) const { return Row(i)->GetComponent<Image>()->color.a > 0.5f; }
    // Calls the row's handler directly, so no pointer position or hit test is involved.
    void TapRow(int i) {
        Row(i)->GetComponent<GarageVehiclesPanelItem>()->Function();
        w.Step();
    }

    GarageWorld w;
    TouchMessages* touch = nullptr;
};

TEST_F(GarageStand, ShowsACopyOnTheSpotWithItsOwnCollidersOffAndSizesItsBoxes) {
    w.Own({{"MT1", 0, 1000}, {"MT2", 1, 2000}});
    Wake();
    // A Ref turns false once its object is destroyed, which lets the check after the switch prove
    // that the first copy is gone.
    Ref<GameObject> shown = Shown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "MT1(Clone)");
    const Vec3 spot = w.Child("Vehicle")->transform.Position();
    EXPECT_NEAR(glm::distance(shown->transform.Position(), spot + Vec3(0, 0.698f, 0)), 0, 1e-4f)
        << "the template's height above the spot";
    for (BoxCollider* box : shown->GetComponents<BoxCollider>()) EXPECT_FALSE(box->Enabled());
    EXPECT_EQ(w.Stand()->boxCollider->size, Vec3(2.8f, 2, 5));
    // The trigger box is one unit wider and longer than the solid one, so the player can be inside
    // it while standing clear of the solid box.
    EXPECT_EQ(w.Stand()->boxColliderTrigger->size, Vec3(3.8f, 2, 6));
    EXPECT_TRUE(w.Stand()->boxCollider->Enabled());

    w.Stand()->SetCurrentMotorbike(1);
    w.Step();
    EXPECT_FALSE(shown) << "one vehicle on display at a time";
    EXPECT_EQ(Shown()->name, "MT2(Clone)");
    // No frame is stepped here: the spot must already be empty when the call returns.
    w.Stand()->SetCurrentMotorbike(7);
    EXPECT_FALSE(Shown()) << "an index outside the owned list leaves the spot empty";

    w.Child("Vehicle")->SetActive(false);
    w.Step();
    EXPECT_FALSE(GameObject::Find("MT2(Clone)")) << "the sleeping stand shows nothing";
}

TEST_F(GarageStand, TwoPressesOpenTheListThenHandTheVehicleOverDestroyingItsCopyOutside) {
    w.Own({{"MT1", 0, 1000}, {"MT2", 1, 2000}});
    Database::data.lastUsedMotorbike = "MT1";
    // The parked vehicle bears the plain name MT1, while a copy on display ends in "(Clone)". That
    // difference separates a vehicle out in the world from one merely shown.
    Ref<GameObject> outside = w.Park("MT1", "MT1", {30, 0, 0});
    Wake();
    EXPECT_EQ(Shown()->name, "MT2(Clone)") << "MT1 is out in the world";
    // Forces the vehicle that is out back onto the spot, a state the choice on waking avoids, so
    // that the handover meets a duplicate.
    w.Stand()->SetCurrentMotorbike(0);
    AtSpot();
    ASSERT_TRUE(w.Stand()->trigger);
    Press8();
    ASSERT_TRUE(List());
    EXPECT_TRUE(touch->Got("SaveButton8:GarageVehicle"));
    EXPECT_FALSE(w.player->control);
    // Kept before the second press, because the stand lets go of the vehicle when it is taken and
    // Shown() is then null.
    GameObject* bike = Shown();
    Press8();
    w.Step();
    EXPECT_FALSE(List());
    EXPECT_FALSE(outside) << "only one copy of an owned vehicle is ever out";
    EXPECT_EQ(bike->name, "MT1");
    EXPECT_EQ(Vehicle::Of(bike)->State(), 1) << "the player rides it";
    EXPECT_EQ(w.playerObject->transform.Parent(), &bike->transform);
    EXPECT_EQ(Database::data.lastUsedMotorbike, "MT1");
    int enabled = 0;
    for (BoxCollider* box : bike->GetComponents<BoxCollider>()) enabled += box->Enabled();
    EXPECT_EQ(enabled, 2) << "its body and its mount volume are back";
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(w.Stand()->boxCollider->Enabled());
    EXPECT_FALSE(w.Stand()->boxColliderTrigger->Enabled());

    // The taken vehicle belongs to the world: putting the stand to sleep leaves it alone.
    w.Child("Vehicle")->SetActive(false);
    w.Step();
    EXPECT_TRUE(bike->IsAlive());
}

TEST_F(GarageStand, AVehicleStandingOnTheSpotIsRemovedATenthOfASecondAfterWaking) {
    w.Own({{"MT1", 0, 1000}});
    Ref<GameObject> left = w.Park("MT3", "MT3", w.InGarage({0.4f, 0, 0.8f}));
    w.Step(2);
    Wake();
    // The two waits bracket the delay: still there after 0.05 s, gone after 0.12 s in total, not
    // counting the waking frame.
    w.h.Advance(0.05);
    EXPECT_TRUE(left);
    w.h.Advance(0.07);
    EXPECT_FALSE(left) << "cleared from the spot";
    ASSERT_TRUE(Shown()) << "the vehicle on display stays";
    // The removed vehicle must also leave the stand's list of what is in its volume.
    EXPECT_TRUE(w.Stand()->triggerList.empty());
}

TEST_F(GarageStand, TheEnterButtonLessonFollowsTheSavedFirstUseState) {
    w.Own({{"MT1", 0, 1000}});
    Wake();
    struct Case {
        float count;
        std::vector<std::string> learnt;
        const char* want;
    };
    // A count of 0 or more shows the button. At -1 the list of learnt names decides: without
    // "GarageVehicle" the button blinks, with it neither message is sent.
    const Case cases[] = {{0, {}, "ShowButton8"},
                          {0.5f, {}, "ShowButton8"},
                          {-1, {"Player"}, "BlinkButton8"},
                          {-1, {"GarageVehicle"}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Database::data.showButton8Count = c.count;
        Database::data.showButton8List = c.learnt;
        // Drops the messages of the previous case, which would otherwise satisfy this one.
        touch->got.clear();
        AtSpot();
        const bool shown = touch->Got("ShowButton8"), blinked = touch->Got("BlinkButton8");
        EXPECT_EQ(shown, std::string(c.want) == "ShowButton8");
        EXPECT_EQ(blinked, std::string(c.want) == "BlinkButton8");
        // Leaving also makes the next case's AtSpot() a fresh entry, after its saved state has
        // been set.
        w.Go(w.InGarage({0, 0, -12}));
        EXPECT_TRUE(touch->Got("HideButton8")) << "leaving hides the button";
    }
}

TEST_F(GarageStand, TheListStepsWithoutWrappingAndTapsChooseThenTake) {
    w.Own({{"MT1", 0, 1000}, {"MT2", 1, 2000}, {"BCM1", 3, 500}});
    Wake();
    AtSpot();
    Press8();
    ASSERT_TRUE(List());
    EXPECT_EQ(Panel()->content->transform.ChildCount(), 3);
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));
    ASSERT_TRUE(Row(1)->transform.Find("Picture")->gameObject->GetComponent<Image>()->sprite)
        << "each row shows its vehicle's picture";

    // Buttons 13 and 14 in the same frame: only the previous-vehicle step, which is none here.
    w.input->button13Down = w.input->button14Down = true;
    w.Step();
    w.input->button13Down = w.input->button14Down = false;
    EXPECT_EQ(Shown()->name, "MT1(Clone)");
    // Three steps from row 0 of three rows go 1, 2, 2; a wrapping list would end on MT1 again. The
    // flag is cleared after each frame so that one press moves one row.
    for (int i = 0; i < 3; ++i) {
        w.input->button14Down = true;
        w.Step();
        w.input->button14Down = false;
    }
    EXPECT_EQ(Shown()->name, "BCM1(Clone)") << "the last row stays the last";
    EXPECT_TRUE(Highlighted(2));

    TapRow(1);
    EXPECT_EQ(Shown()->name, "MT2(Clone)") << "a tap on another row shows it";
    EXPECT_TRUE(Highlighted(1));
    EXPECT_FALSE(Highlighted(2));
    // The same call as before now has another effect, because the first tap moved the highlight to
    // row 1.
    TapRow(1);
    w.Step();
    EXPECT_FALSE(List()) << "a tap on the highlighted row takes it";
    // The name without "(Clone)" shows that the vehicle was handed over and not just displayed.
    EXPECT_TRUE(GameObject::Find("MT2"));
}

TEST_F(GarageStand, ClosingWithButtonOneLeavesTheTouchControlsHiddenTheExitControlShowsThem) {
    w.Own({{"MT1", 0, 1000}});
    Wake();
    AtSpot();
    Press8();
    ASSERT_TRUE(List());
    EXPECT_TRUE(touch->Got("HideAll"));
    // With one vehicle, 13 and 14 change nothing.
    w.input->button14Down = true;
    w.Step();
    w.input->button14Down = false;
    EXPECT_EQ(Shown()->name, "MT1(Clone)");
    // Cleared after opening, so the later check sees just what closing sends.
    touch->got.clear();
    w.input->button1Down = true;
    w.Step();
    w.input->button1Down = false;
    w.Step();
    EXPECT_FALSE(List());
    EXPECT_TRUE(w.player->control) << "free to walk again";
    EXPECT_FALSE(touch->Got("ShowAll"));

    // The player has not moved since the list closed, so the stand must accept button 8 again
    // without a new entry.
    Press8();
    ASSERT_TRUE(List());
    touch->got.clear();
    Panel()->Exit();
    w.Step();
    EXPECT_FALSE(List());
    // The whole record is compared: order counts, and an extra message would fail too.
    EXPECT_EQ(touch->got, (std::vector<std::string>{"ShowAll", "ShowButton8"}));
}

}  // namespace
}  // namespace kal::test
