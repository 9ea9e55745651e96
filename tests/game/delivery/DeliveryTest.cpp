// The delivery job engine on a test vehicle: making tours, the hand-over at the address, the
// timer, dismounting in the middle of a tour, time running out, no addresses at all.
//
// Sections: making a tour · the hand-over · leaving the vehicle and time running out · no addresses ·
// the vehicle's own reset
#include <gtest/gtest.h>

#include <set>

#include "tests/game/delivery/TourWorld.h"

namespace kal::test {
namespace {

// Adds nothing to TourWorld; the separate type gives these tests a suite of their own.
class DeliveryTest : public TourWorld {};

// ---- making a tour ---------------------------------------------------------------------------

TEST_F(DeliveryTest, CandidatesAreOnePerNameAndSkipTheVisited) {
    GameObject* a = Adress(Name("Rua A", 1), {10, 0, 0});
    GameObject* b = Adress(Name("Rua B", 2), {20, 0, 0});
    GameObject* a2 = Adress(Name("Rua A", 1), {12, 0, 0});  // a second door of the same house
    GameObject* c = Adress(Name("Rua C", 3), {30, 0, 0});
    const std::vector<GameObject*> all{a, b, a2, c};
    // Of two addresses with the same name the first in the list stands for the house, so `a` is
    // kept and `a2` dropped.
    EXPECT_EQ(Delivery::Candidates(all, {}), (std::vector<GameObject*>{a, b, c}));
    // Visited addresses are matched by name, so both doors of a visited house drop out together.
    EXPECT_EQ(Delivery::Candidates(all, {b->name}), (std::vector<GameObject*>{a, c}));
    EXPECT_TRUE(Delivery::Candidates(all, {a->name, b->name, c->name}).empty());

    // The jobs know both doors of a house.
    const std::vector<DeliveryClass> jobs = Delivery::MakeJobs({a}, all, Vec3(0));
    ASSERT_EQ(jobs.size(), 1u);
    // Only `a` was picked, but the job also collects `a2` from the full list by its name.
    EXPECT_EQ(jobs[0].points.size(), 2u);
}

TEST_F(DeliveryTest, ToursHaveOneToTenDifferentJobs) {
    // One count below the limit of jobs and one above it: 3 candidates allow tours of 1 to 3 jobs,
    // 25 are held to 10.
    for (int count : {3, 25}) {
        SCOPED_TRACE(count);
        std::vector<GameObject*> candidates;
        for (int i = 0; i < count; ++i)
            candidates.push_back(Adress(Name("Rua " + std::to_string(i), i), {float(i), 0, 0}));
        std::set<size_t> sizes;
        // Enough draws for every size to turn up: if 10 sizes are equally likely, the chance of
        // missing one is about 10 x 0.9^400, below 1e-17.
        for (int tourNo = 0; tourNo < 400; ++tourNo) {
            const std::vector<GameObject*> picked = Delivery::Draw(candidates);
            sizes.insert(picked.size());
            EXPECT_EQ(std::set<GameObject*>(picked.begin(), picked.end()).size(), picked.size()) << "no repeats";
        }
        const size_t most = std::min<size_t>(count, Delivery::kMaxJobs);
        EXPECT_EQ(*sizes.begin(), 1u);
        EXPECT_EQ(*sizes.rbegin(), most);
        // With the smallest size 1 and the largest `most`, having `most` different sizes leaves no
        // gap between them.
        EXPECT_EQ(sizes.size(), most) << "every size from 1 to the most happens";
        for (GameObject* a : candidates) h.world.Destroy(a);
        Step();
    }
}

TEST_F(DeliveryTest, JobsAreSortedByDistanceAndTimedFromThePreviousAddress) {
    GameObject* far = Adress(Name("Rua Longe", 1), {100, 0, 0});
    GameObject* near = Adress(Name("Rua Perto", 2), {4, 0, 0});
    GameObject* tie = Adress(Name("Rua Empate", 3), {0, 0, 100});  // as far as `far`
    GameObject* next = Adress(Name("Rua Vizinha", 4), {4, 0, 5});
    // The distances from the start are 100, 4, 100 and about 6.4. The sort uses these and not the
    // way from one stop to the next, and it must be stable for `far` to stay ahead of `tie`.
    const std::vector<DeliveryClass> jobs = Delivery::MakeJobs({far, near, tie, next}, {far, near, tie, next}, Vec3(0));
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].adress.Get(), near);
    EXPECT_EQ(jobs[1].adress.Get(), next);
    EXPECT_EQ(jobs[2].adress.Get(), far) << "equal distances keep the order drawn";
    EXPECT_EQ(jobs[3].adress.Get(), tie);
    EXPECT_FLOAT_EQ(jobs[0].time, 30) << "4 units give 20 s, raised to 30";
    // 5 units at 5 s each are 25 s, raised to 30. Measured from the start it would be 6.4 units
    // and about 32 s, so this check tells the two apart.
    EXPECT_FLOAT_EQ(jobs[1].time, 30) << "measured from the previous address: 5 units";
    // From (4, 0, 5) to (100, 0, 0) is about 96.1 units, or 481 s. The leg from `far` to `tie` is
    // about 141.4 units, or 707 s.
    EXPECT_NEAR(jobs[2].time, 5 * glm::length(Vec3(96, 0, -5)), 1e-3);
    EXPECT_NEAR(jobs[3].time, 5 * glm::length(Vec3(-100, 0, 100)), 1e-3);
    // 0 is also what a failed job is worth, so a job counts as failed until its hand-over
    // completes.
    for (const DeliveryClass& j : jobs) EXPECT_EQ(j.value, 0);

    const std::vector<DeliveryClass> one = Delivery::MakeJobs({far}, {far}, Vec3(0));
    EXPECT_FLOAT_EQ(one[0].time, 500) << "a first job 100 units away";
}

TEST_F(DeliveryTest, MountingMakesATourAndShowsTheCard) {
    Adress(Name("Rua A", 1), {30, 0, 0});
    Adress(Name("Rua B", 2), {0, 0, 40});
    Adress(Name("Rua C", 3), {-50, 0, 0});
    // The draw is put out of order on purpose, so that the nearest address coming first below is
    // the work of the sort.
    Script(3, 3, {2, 0, 1});
    Mount();
    ASSERT_TRUE(tour->startDelivery);
    ASSERT_EQ(tour->deliveries.size(), 3u);
    EXPECT_EQ(tour->deliveries[0].adress->name, Name("Rua A", 1)) << "nearest first";
    EXPECT_NEAR(tour->deliveryTime, tour->deliveries[0].time - kFrame, 1e-4) << "the clock runs from the first frame";
    ASSERT_TRUE(Panel());
    EXPECT_EQ(Panel()->delivery.Get(), tour);
    EXPECT_TRUE(ViewShown("DeliveryAdress"));
    EXPECT_FALSE(ViewShown("DeliveryFinish"));
    EXPECT_FALSE(ViewShown("DeliveryRestart"));
    EXPECT_TRUE(vehicle->control);
    Step();
    EXPECT_EQ(Card(), "Rua A, N° 1, Bairro Centro");
    EXPECT_EQ(Counter(), "(0/3)");
    EXPECT_EQ(touch->Count("ShowButton9"), 1);
    EXPECT_EQ(touch->Count("ShowButton1"), 1) << "button 9 not learnt yet";
}

TEST_F(DeliveryTest, AfterEveryAddressWasVisitedTheCityStartsOver) {
    Adress(Name("Rua A", 1), {10, 0, 0});
    Adress(Name("Rua B", 2), {20, 0, 0});
    // With both names visited there are no candidates left. The tour has to clear this list and
    // draw again from all addresses, otherwise the rider would get none.
    tour->lastVisitedAdresses = {Name("Rua A", 1), Name("Rua B", 2)};
    Mount();
    ASSERT_TRUE(tour->startDelivery);
    EXPECT_FALSE(tour->deliveries.empty());
    EXPECT_TRUE(tour->lastVisitedAdresses.empty());
}

// ---- the hand-over -----------------------------------------------------------------------------

TEST_F(DeliveryTest, AHandOverStartsWithinFiveUnitsOfEitherDoor) {
    Adress(Name("Rua A", 1), {0, 0.7f, 0});
    Adress(Name("Rua A", 1), {40, 0.7f, 0});
    Mount();
    struct Case {
        const char* what;
        Vec3 bike;
        bool starts;
    };
    // The second door is at x 40, so -5.1 is 5.1 from one door and 45.1 from the other, while 44
    // is 4 from the second. The limit of 5 itself counts as near.
    const Case cases[] = {
        {"5.0 units from the first door", {5, 0.7f, 0}, true},
        {"5.1 units from both", {-5.1f, 0.7f, 0}, false},
        {"at the second door of the house", {44, 0.7f, 0}, true},
        {"between the doors", {20, 0.7f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A request stays open once made, so it is cleared by hand; otherwise the second case
        // would still find the first one's.
        tour->waitFinishDelivery = false;
        tour->waitFinishDeliveryTime = 0;
        // The message counts add up over the cases, so each case compares with the count before
        // its own press.
        const int saved = touch->Count("SaveButton9Transparence");
        MoveTo(c.bike);
        Press(9);
        EXPECT_EQ(tour->waitFinishDelivery, c.starts);
        EXPECT_EQ(touch->Count("SaveButton9Transparence") - saved, c.starts ? 1 : 0);
    }
}

TEST_F(DeliveryTest, WaitingCutsTheControlKeepsTheRequestWhileRollingAndGivesItUpOnDrivingOff) {
    Adress(Name("Rua A", 1), {0, 0, 0});
    Adress(Name("Rua B", 2), {0, 0, 90});
    Script(2, 2, {0, 1});
    Mount();
    MoveTo({3, 0.7f, 0});
    vehicle->velocity = 4;  // still rolling in
    Press(9);
    ASSERT_TRUE(tour->waitFinishDelivery);
    // 0.06 s is short of the 0.1 s after which the control is cut, and the second 0.06 s goes past
    // it.
    Advance(0.06);
    EXPECT_TRUE(vehicle->control) << "cut only 0.1 s after the request";
    Advance(0.06);
    EXPECT_FALSE(vehicle->control);
    Advance(1);
    EXPECT_TRUE(tour->waitFinishDelivery) << "rolling before standing gives nothing up";
    // The standing time does not build up while the vehicle rolls, so a full second at speed 4
    // leaves it at 0.
    EXPECT_EQ(tour->waitFinishDeliveryTime, 0);
    // Standing does not need a speed of exactly 0: at 0.2 the clock runs.
    vehicle->velocity = 0.2f;
    Advance(0.3);
    EXPECT_FALSE(vehicle->control);
    // 0.3 + 0.3 s of standing passes the 0.5 s after which the rider can drive again.
    Advance(0.3);
    EXPECT_TRUE(vehicle->control) << "back after 0.5 s of standing";
    // The same kind of rolling that was tolerated before now cancels the request, because the
    // vehicle has stood and the control is back.
    vehicle->velocity = 3;
    Step();
    EXPECT_FALSE(tour->waitFinishDelivery) << "driving off gives it up";
    EXPECT_EQ(tour->waitFinishDeliveryTime, 0);
    EXPECT_EQ(tour->deliveries[0].value, 0);
}

TEST_F(DeliveryTest, StandingCompletesTheJobAndTheNextStartsAfterThreeSeconds) {
    Adress(Name("Rua A", 1), {0, 0, 20});
    Adress(Name("Rua B", 2), {0, 0, 90});
    Adress(Name("Rua C", 3), {0, 0, 200});
    Script(3, 3, {0, 1, 2});
    Mount();
    Step();
    EXPECT_EQ(Counter(), "(0/3)");
    // About 2.1 units from the first address, counting the height of 0.7, and so within reach.
    MoveTo({2, 0.7f, 20});
    Press(9);
    Step();
    EXPECT_EQ(Card(), "Concluindo entrega...");
    EXPECT_EQ(Counter(), "");
    // Taken once the request is running. The timer must still show this value after the stand and
    // nearly all of the pause.
    const float timeAtRequest = tour->deliveryTime;
    Advance(1);
    EXPECT_NEAR(BarAt("DeliveryAdress/Panel/Panel/Slider"), 0.5f, 0.03f) << "half of the 2 s stand";
    // Brings the stand to 2.1 s, just over the 2 s it takes.
    Advance(1.1);
    EXPECT_FALSE(tour->waitFinishDelivery);
    ASSERT_TRUE(tour->concludingDelivery);
    EXPECT_EQ(tour->deliveries[0].value, 50);
    // The address is noted as soon as its job completes, not at the end of the tour.
    EXPECT_EQ(tour->lastVisitedAdresses, (std::vector<std::string>{Name("Rua A", 1)}));
    Step();
    EXPECT_EQ(Card(), "Entrega concluida!");
    EXPECT_EQ(BarAt("DeliveryAdress/Panel/Panel/Slider"), 1);
    Advance(2.8);
    // The next job is not current until the pause is over, although the finished one is already
    // paid as 50.
    EXPECT_EQ(tour->currentDelivery, 0) << "the 3-second pause";
    EXPECT_FLOAT_EQ(tour->deliveryTime, timeAtRequest) << "the timer stood through the wait and the pause";
    Advance(0.3);
    EXPECT_EQ(tour->currentDelivery, 1);
    // The new clock has been running for part of the last 0.3 s, hence the wide tolerance.
    EXPECT_NEAR(tour->deliveryTime, tour->deliveries[1].time, 0.3f) << "the next job's clock";
    Step();
    // The counter shows the jobs completed, not the number of the current one.
    EXPECT_EQ(Counter(), "(1/3)");
    EXPECT_EQ(Card(), "Rua B, N° 2, Bairro Centro");
}

TEST_F(DeliveryTest, ThePauseFlagStopsTheTimer) {
    Adress(Name("Rua A", 1), {0, 0, 20});
    Mount();
    const float before = tour->deliveryTime;
    // The flag is set on the panel but must stop the clock of the tour.
    Panel()->SetDeliveryPaused(true);
    Advance(2);
    EXPECT_FLOAT_EQ(tour->deliveryTime, before);
    Panel()->SetDeliveryPaused(false);
    Advance(1);
    EXPECT_NEAR(tour->deliveryTime, before - 1, 0.05f);
}

// ---- leaving the vehicle and time running out -------------------------------------------------

TEST_F(DeliveryTest, GettingOffRemovesTheCardWhileTheTimerRunsAndGettingBackOnShowsItAgain) {
    Adress(Name("Rua A", 1), {0, 0, 20});
    Mount();
    const float before = tour->deliveryTime;
    Dismount();
    Step();
    EXPECT_FALSE(Panel());
    // The card goes but the tour does not: the job and its clock carry on without a rider.
    EXPECT_EQ(touch->Count("HideButton9"), 1);
    Advance(5);
    EXPECT_TRUE(tour->startDelivery);
    EXPECT_NEAR(tour->deliveryTime, before - 5, 0.1f);
    // Compared by address after Mount(), which also shows that the tour has not moved on to
    // another job.
    const DeliveryClass* job = tour->CurrentJob();
    Mount();
    ASSERT_TRUE(Panel());
    EXPECT_EQ(tour->CurrentJob(), job) << "the same tour goes on";
    EXPECT_TRUE(ViewShown("DeliveryAdress"));
}

TEST_F(DeliveryTest, TimeRunningOutOnFootSendsTheVehicleToItsDepotAndTheNextRideMakesANewTour) {
    Database::data.money = 10;
    Adress(Name("Rua A", 1), {0, 0, 4});
    Mount();
    // Puts the bike far from both the depot and the address, so the return to the depot and the
    // new tour's time can be told from staying put.
    MoveTo({30, 0.7f, 30});
    Dismount();
    // An address 4 units off gets the minimum of 30 s, so 31 s is enough to run out.
    Advance(31);
    EXPECT_FALSE(tour->startDelivery);
    EXPECT_EQ(bike->transform.Position(), kDepot);
    EXPECT_TRUE(Database::data.showButton2);
    EXPECT_EQ(touch->Count("ShowButton2"), 1);
    Mount();
    EXPECT_TRUE(tour->startDelivery) << "a new tour";
    // From where the bike was left, the address is about 39.7 units away and would get some 198 s
    // instead of the minimum of 30.
    EXPECT_NEAR(tour->deliveryTime, 30, 0.05f) << "measured from the depot";
}

TEST_F(DeliveryTest, TimeRunningOutWhileRidingShowsTheStatementWithTheRestFailed) {
    Adress(Name("Rua A", 1), {0, 0, 10});
    Adress(Name("Rua B", 2), {0, 0, 14});
    Adress(Name("Rua C", 3), {0, 0, 18});
    Script(3, 3, {0, 1, 2});
    Mount();
    HandOver();
    // Covers the 3 s pause, so the second job's clock has started.
    Advance(3.1);
    ASSERT_EQ(tour->currentDelivery, 1);
    // The second address is 4 units from the first and so gets the minimum of 30 s.
    Advance(30.1);
    EXPECT_FALSE(tour->startDelivery);
    EXPECT_TRUE(ViewShown("DeliveryFinish"));
    EXPECT_FALSE(ViewShown("DeliveryAdress"));
    EXPECT_EQ(tour->deliveries[0].value, 50);
    EXPECT_EQ(tour->deliveries[1].value, 0);
    // The third job was never begun; a timeout ends the whole tour, not just the current job.
    EXPECT_EQ(tour->deliveries[2].value, 0);
}

// ---- no addresses ------------------------------------------------------------------------------

TEST_F(DeliveryTest, WithoutAddressesTheCardSaysSoAndButtonEightGivesTheVehicleBack) {
    Mount();
    EXPECT_FALSE(tour->startDelivery);
    EXPECT_TRUE(tour->deliveries.empty());
    Step(3);
    EXPECT_EQ(Card(), "Sem entregas!");
    EXPECT_EQ(Counter(), "");
    EXPECT_FALSE(vehicle->control);
    // Several frames have passed, yet each message was sent once: they go out when the card
    // appears, not on every frame.
    for (const char* m : {"HideButton1", "HideButton2", "HideButton9"}) EXPECT_EQ(touch->Count(m), 1) << m;

    // Hidden and shown again (the pause panel does that): the hide messages come once more.
    Transform* card = root->transform.Find("DeliveryPanel/DeliveryAdress");
    card->gameObject->SetActive(false);
    Step();
    card->gameObject->SetActive(true);
    Step(3);
    EXPECT_EQ(touch->Count("HideButton9"), 2);

    Press(8);
    EXPECT_EQ(vehicle->state, 1) << "not within the first second";
    // The card ignores button 8 during its first second; this wait goes past it, so the same press
    // now gets the rider off.
    Advance(1.1);
    Press(8);
    EXPECT_EQ(vehicle->state, 0);
    EXPECT_EQ(vehicle->calls.back(), "SetState0");
    Step();
    EXPECT_FALSE(Panel());
    EXPECT_EQ(touch->Count("HideButton8"), 1);
}

// ---- the vehicle's own reset ---------------------------------------------------------------------

TEST_F(DeliveryTest, TheVehiclesResetTakesItToTheDepotAndTheTourGoesOn) {
    Adress(Name("Rua A", 1), {0, 0, 40});
    Mount();
    MoveTo({12, 3, 9});
    bike->transform.SetRotation(math::Euler(0, 80, 20));
    // Calls the reset through the base class, as code that knows only the depot and nothing of
    // tours would.
    static_cast<VehicleDepot*>(tour)->ResetPosition();
    EXPECT_EQ(bike->transform.Position(), kDepot);
    // The heading is reset along with the position: the bike faces +Z again after being turned by
    // 80 degrees.
    EXPECT_NEAR(glm::length(bike->transform.Forward() - Vec3(0, 0, 1)), 0, 1e-5f);
    EXPECT_TRUE(tour->startDelivery);
}

}  // namespace
}  // namespace kal::test
