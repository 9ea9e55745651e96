// Delivery tours in the real game, played by input the way a rider does (the bike is carried to
// each address instead of ridden there): the card, the hand-over, the statement that pays and
// saves, a failed tour, Continue and Stop, and the two ways a tour is paused.
#include <gtest/gtest.h>

#include "game/delivery/DeliveryPanel.h"
#include "game/input/InputManager.h"
#include "tests/scenarios/DeliveryFixture.h"

namespace kal::test {
namespace {

// Mounting makes the tour, the first job is handed over in small steps to see each card state, and
// the other two go through DeliverCurrentJob. The purse starts at 40, so the end balance must be
// 40 plus the pay, in memory and in the save.
TEST_F(DeliveryScenario, ATourOfThreeJobsIsHandedOverPaidAndSaved) {
    StartInTheCity(40);
    Vehicle* b = Bike("MT001Delivery");
    ASSERT_TRUE(b);
    Delivery* d = TourOf(b);
    ASSERT_TRUE(d) << "the delivery bike carries the job engine";
    const Vec3 depot = Pose(b).Position();
    const std::vector<GameObject*> candidates = Candidates();
    ASSERT_EQ(candidates.size(), 44u) << "the city's addresses, one per house";
    // The three addresses must be scripted before GetOn, because getting on is what creates the
    // tour: startDelivery is already checked right after it.
    ScriptNextTour(Nearest(depot, 3));
    GetOn(b);
    ASSERT_TRUE(d->startDelivery) << "getting on made a tour";
    ASSERT_EQ(d->deliveries.size(), 3u);
    game->Step(2);

    // The card, as the rider reads it.
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    EXPECT_EQ(Card(), delivery::AdressLine(d->deliveries[0].adress->name));
    // rfind with position 0 matches only at the very start, so npos here means the card does not
    // open with a doubled "Rua".
    EXPECT_EQ(Card().rfind("Rua Rua", 0), std::string::npos);
    EXPECT_EQ(Counter(), "(0/3)");
    // No frame runs between the two reads, so the text and the clock describe the same moment.
    EXPECT_EQ(TimeLeft(), delivery::TimeText(d->deliveryTime));
    EXPECT_EQ(Prompt(), "") << "far from the address";

    // The first hand-over, watched frame by frame.
    Vec3 point;
    float distance = 0;
    // NearestPoint fills both arguments and returns whether it found a point; only the point is
    // used here, as the place to ride to.
    ASSERT_TRUE(d->NearestPoint(point, distance));
    RideUpTo(b, point);
    EXPECT_EQ(Prompt(), "Shift: entregar");
    Press("left shift");
    Release("left shift");
    ASSERT_TRUE(d->waitFinishDelivery);
    game->Step();
    EXPECT_EQ(Card(), "Concluindo entrega...");
    // Only growth is checked, by comparing this sample with one taken a second later, so the
    // length of the wait can be tuned without touching the test.
    const float early = CardBar();
    game->Advance(1.0);
    EXPECT_GT(CardBar(), early) << "the bar fills while the bike stands";
    ASSERT_TRUE(game->StepUntil([&] { return Card() == "Entrega concluida!"; }, 3));
    EXPECT_EQ(CardBar(), 1);
    // The counter is blank while the finished message shows, so its return as (1/3) marks the
    // start of the next job.
    EXPECT_EQ(Counter(), "");
    // The pause between jobs lasts 3 seconds; the limit leaves half a second to spare.
    ASSERT_TRUE(game->StepUntil([&] { return Counter() == "(1/3)"; }, 3.5));
    EXPECT_EQ(Card(), delivery::AdressLine(d->deliveries[1].adress->name));
    EXPECT_TRUE(b->Control()) << "the rider drives on";

    DeliverCurrentJob(b);
    // The next hand-over has to wait for the counter, since the tour stays on the finished job
    // until the pause is over. After the third job there is no next counter to wait for, and the
    // statement is expected within two frames.
    ASSERT_TRUE(game->StepUntil([&] { return Counter() == "(2/3)"; }, 3.5));
    DeliverCurrentJob(b);
    game->Step(2);

    // The statement: every job paid, the total added and saved at once.
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryFinish"));
    EXPECT_FALSE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    EXPECT_EQ(TextAt("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Text"), "Tarefa concluída!");
    // PayOf gets the sum of the three jobs rather than one job at a time, and the sum is built
    // from deliveryValue, so the expectation follows when the pay is tuned.
    const int pay = delivery::PayOf(3 * d->deliveryValue);
    const auto rows = StatementRows();
    // Three job rows and the total, which sits last at index 3. The assert also guards the
    // indexing below.
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].second, delivery::ValueText(d->deliveryValue));
    EXPECT_EQ(rows[3], std::make_pair(std::string("Ganhos"), "$" + std::to_string(pay)));
    EXPECT_EQ(Database::data.money, 40 + pay);
    // Read without stepping the game again, so the save must already have been written when the
    // statement came up.
    const std::optional<Data> saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money, 40 + pay) << "on disk at once";
    EXPECT_EQ(TextAt("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Hint"), "F: continuar      E: parar");
}

// One job is delivered and the second is left to expire, which ends the whole tour. Continue is
// then tried on the first statement and Stop on the statement of the following tour.
TEST_F(DeliveryScenario, ATimedOutJobFailsTheTourThenContinueAndStopWorkFromTheDepot) {
    StartInTheCity(40);
    Vehicle* b = Bike("MT001Delivery");
    Delivery* d = TourOf(b);
    const Vec3 depot = Pose(b).Position();
    ScriptNextTour(Nearest(depot, 3));
    GetOn(b);
    ASSERT_EQ(d->deliveries.size(), 3u);
    DeliverCurrentJob(b);
    ASSERT_TRUE(game->StepUntil([&] { return Counter() == "(1/3)"; }, 3.5));
    // Taken after the first hand-over, so the later comparison shows whether the failure itself
    // changed the saved money.
    const std::optional<Data> before = ReadSave();

    // The second job's time runs out while the rider waits around.
    ASSERT_TRUE(game->StepUntil([&] { return !d->startDelivery; }, d->deliveryTime + 1));
    game->Step(2);
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryFinish"));
    EXPECT_EQ(TextAt("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Text"), "Tarefa não concluída!");
    const auto rows = StatementRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, delivery::ValueText(d->deliveryValue)) << "the completed job is still listed";
    EXPECT_EQ(rows[1].second, "Falha");
    EXPECT_EQ(rows[2].second, "Falha") << "never reached";
    // The first row still shows its value, yet the total is $0 and the purse stays at 40: a tour
    // pays for all its jobs or for none.
    EXPECT_EQ(rows[3].second, "$0");
    EXPECT_EQ(Database::data.money, 40);
    const std::optional<Data> after = ReadSave();
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->money, before->money) << "nothing paid";

    // Continue: f released, a four-second bar, then a new tour from the depot.
    EXPECT_FALSE(b->Control());
    Press("f");
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryFinish")) << "on the release, not the press";
    Release("f");
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryRestart"));
    // Timed from the release of f, which is what opens the countdown; the new tour must start 4
    // seconds later, give or take 0.1.
    const double continued = Time::time;
    ASSERT_TRUE(game->StepUntil([&] { return d->startDelivery; }, 5));
    EXPECT_NEAR(Time::time - continued, 4, 0.1);
    EXPECT_LT(glm::length(Pose(b).Position() - depot), 0.3f) << "back at the depot";
    game->Step(2);
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    // The total comes from the tour itself, so the check holds for whatever number of jobs the new
    // tour drew.
    EXPECT_EQ(Counter(), "(0/" + std::to_string(d->deliveries.size()) + ")");
    // Each job's distance must match the straight line from the depot to its address, which would
    // fail if it were measured from wherever the last tour ended.
    for (const DeliveryClass& job : d->deliveries)
        EXPECT_NEAR(job.distance, glm::length(job.adress->transform.Position() - depot), 0.5f) << "from the depot";
    EXPECT_TRUE(b->Control());

    // Stop: this tour runs out too, then e gives the bike back at its depot.
    ASSERT_TRUE(game->StepUntil([&] { return !d->startDelivery; }, d->deliveryTime + 1));
    game->Step(2);
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryFinish"));
    game->Advance(1.0);  // the bike has come to rest
    Press("e");
    Release("e");
    game->Step(2);
    // State 0 is off the bike and 1 is mounted.
    EXPECT_EQ(b->State(), 0) << "the rider got off";
    EXPECT_TRUE(GameObject::Find("Player"));
    EXPECT_FALSE(GameObject::Find("DeliveryPanel"));
    EXPECT_LT(glm::length(Pose(b).Position() - depot), 0.3f);
}

// The tour belongs to the bike, not to the ride: dismounting removes the panel while deliveryTime
// keeps falling, and mounting again brings the card back.
TEST_F(DeliveryScenario, GettingOffMidTourKeepsTheClockRunningAndTheCardComesBack) {
    StartInTheCity();
    Vehicle* b = Bike("Motorbike2Delivery");
    ASSERT_TRUE(b);
    Delivery* d = TourOf(b);
    ASSERT_TRUE(d);
    GetOn(b);
    ASSERT_TRUE(d->startDelivery);
    game->Advance(1.2);
    GetOff(b);
    ASSERT_EQ(b->State(), 0);
    game->Step();
    EXPECT_FALSE(GameObject::Find("DeliveryPanel"));
    // Sampled after getting off, so the 2 seconds that follow are spent entirely on foot.
    const float left = d->deliveryTime;
    game->Advance(2);
    EXPECT_NEAR(d->deliveryTime, left - 2, 0.1f) << "the tour goes on off the bike";
    GetOn(b);
    game->Step(2);
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    EXPECT_EQ(Counter(), "(0/" + std::to_string(d->deliveries.size()) + ")");
}

TEST_F(DeliveryScenario, ThePausePanelStopsTheClockAndHidesTheCard) {
    StartInTheCity(40);
    Vehicle* b = Bike("MT001Delivery");
    Delivery* d = TourOf(b);
    GetOn(b);
    game->Step(5);
    Press("escape");
    Release("escape");
    game->Step(10);
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    game->Step(3);
    // Sampled only once the pause panel is up and a few more frames have passed, because the clock
    // still runs until the pause takes hold.
    const float left = d->deliveryTime;
    const std::string shown = TimeLeft();
    game->Step(120);
    // An exact comparison on purpose: a stopped clock may not lose even one frame's time.
    EXPECT_EQ(d->deliveryTime, left) << "the clock stands while paused";
    EXPECT_FALSE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    Press("f");
    Release("f");
    game->Step(5);
    EXPECT_FALSE(GameObject::Find("ProfilePanel"));
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    game->Advance(1);
    // One second passes and at least 0.9 must be gone, which leaves room for the frames spent
    // closing the panel or resuming.
    EXPECT_LT(d->deliveryTime, left - 0.9f) << "and runs again";
    EXPECT_NE(TimeLeft(), shown);
}

TEST_F(DeliveryScenario, TheButtonNineExplanationPausesTheTourOnTouch) {
    StartInTheCity(0, false);
    GameObject* im = GameObject::Find("InputManager");
    ASSERT_EQ(*im->GetComponent<InputManager>()->inputType, InputManager::kTouch);
    // With button 1 marked as explained, the explanation that appears after mounting can be only
    // the one for button 9.
    Database::data.button1Info = true;  // only button 9's explanation is due
    Vehicle* b = Bike("MT001Delivery");
    Delivery* d = TourOf(b);
    GameObject* player = GameObject::Find("Player");
    // Puts the player 1.2 units to the bike's right and slightly raised, then lets some frames
    // pass, so that the action button mounts this bike.
    player->transform.SetPosition(Pose(b).Position() + Pose(b).Right() * 1.2f + Vec3(0, 0.3f, 0));
    game->Step(10);
    Tap("InputManager/Touch/Button8");
    ASSERT_EQ(b->State(), 1) << "mounted with the action button";
    ASSERT_TRUE(d->startDelivery);
    game->Step(3);
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress")) << "the card on touch";
    // A second after getting on, the touch controls explain button 9.
    ASSERT_TRUE(game->StepUntil([&] { return Shown("InputManager/Touch/Panel/Text9"); }, 2));
    // The explanation stops the tour through the same pause flag that is checked again after the
    // tap; the card is hidden and deliveryTime stands still meanwhile.
    EXPECT_TRUE(d->pause);
    EXPECT_FALSE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    const float left = d->deliveryTime;
    game->Advance(2);
    EXPECT_EQ(d->deliveryTime, left);
    // Tapping the explained button itself ends the explanation, and the tour resumes with the time
    // it had left.
    Tap("InputManager/Touch/Button9");
    game->Step(3);
    EXPECT_FALSE(d->pause);
    EXPECT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryAdress"));
    game->Advance(1);
    EXPECT_LT(d->deliveryTime, left - 0.9f);
}

}  // namespace
}  // namespace kal::test
