// The delivery panel's views on a test vehicle: the card's guidance and prompt, the statement
// that settles a tour all or nothing, the restart countdown, and the views staying one at a time.
//
// Sections: the card · the statement · the restart · mended paths · the templates
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Scrollbar.h"
#include "game/delivery/DeliveryMarker.h"
#include "game/delivery/DeliveryText.h"
#include "game/save/SaveFile.h"
#include "tests/game/delivery/TourWorld.h"

namespace kal::test {
namespace {

// Checks the panel where the player would see it: labels and views are looked up by path in the
// widget tree, and saved money is read back from the file. Renaming an object in the panel
// template therefore breaks these helpers.
class DeliveryPanelsTest : public TourWorld {
protected:
    std::string SavePath() const { return temp.Str() + "/Dados.qz"; }
    // An absent file gives nullopt, which is how a test sees that nothing was written.
    std::optional<Data> ReadSave() const {
        std::ifstream file(SavePath(), std::ios::binary);
        if (!file) return std::nullopt;
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a vector.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return SaveFile::Read(bytes);
    }
    // The statement's rows: left and right labels, in order.
    std::vector<std::pair<std::string, std::string>> Rows() const {
        std::vector<std::pair<std::string, std::string>> rows;
        Transform* list = root->transform.Find("DeliveryPanel/DeliveryFinish/Panel/Panel/Scroll/Content");
        if (!list) return rows;
        for (Transform* row : list->Children()) {
            // A destroyed row can still be among the children, and counting it would mix an
            // earlier statement into this one.
            if (!row->gameObject->IsAlive()) continue;
            auto label = [&](const char* path) {
                Transform* t = row->Find(path);
                // A path that is not there gives "?", so the comparison fails with readable text
                // instead of dereferencing null.
                return t ? t->gameObject->GetComponent<Text>()->text : std::string("?");
            };
            rows.emplace_back(label("Panel/Text"), label("Panel (1)/Text (1)"));
        }
        return rows;
    }
    std::string Title() const { return TextAt("DeliveryFinish/Panel/Text"); }
    // A tour over `jobs` addresses in a row up the Z axis, 10 units apart.
    void MountOnTour(int jobs) {
        // Address i gets letter 'A' + i, number i + 1 and z = 10 x (i + 1), so the nearest-first
        // order of the jobs is also the order made here. That lets tests match deliveries[i] with
        // the i-th address.
        std::vector<int> order;
        for (int i = 0; i < jobs; ++i) {
            Adress(Name("Rua " + std::string(1, char('A' + i)), i + 1), {0, 0, 10.0f * (i + 1)});
            order.push_back(i);
        }
        // Has to come before Mount(), since mounting is what draws the tour.
        Script(jobs, jobs, order);
        Mount();
        ASSERT_EQ(tour->deliveries.size(), size_t(jobs));
    }
    // The marker, shown or hidden.
    GameObject* Marker() const {
        // nullptr means the marker does not exist. A hidden one is still returned, so a test for
        // visibility must also ask ActiveSelf().
        for (GameObject* go : h.world.RootObjects())
            if (go->name == "DeliveryMarker") return go;
        return nullptr;
    }
};

// ---- the card ----------------------------------------------------------------------------------

TEST_F(DeliveryPanelsTest, TheCardGuidesTheRiderToTheAddress) {
    Adress(Name("Sete de Setembro", 118, "Jardim América"), {0, 0, 40});
    Mount();
    struct Case {
        const char* what;
        float yaw;  // the bike's heading; the address lies straight north
        const char* arrow;
        Vec2 needle;  // direction on the dial
    };
    // Arrow and needle show the address relative to the heading. The address bears 0 degrees, so
    // yaw 90 puts it at -90, on the left, and yaw -45 puts it at +45, which is (sin 45, cos 45) =
    // (0.707, 0.707) on the dial.
    const Case cases[] = {
        {"riding towards it", 0, "↑", {0, 1}},
        {"riding east: on the left", 90, "←", {-1, 0}},
        {"riding south: behind", 180, "↓", {0, -1}},
        {"riding north-west: ahead on the right", -45, "↗", {0.707f, 0.707f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bike->transform.SetRotation(math::Euler(0, c.yaw, 0));
        Step();
        EXPECT_EQ(TextAt("DeliveryAdress/Panel/Guide/Dial/Arrow"), c.arrow);
        auto* needle = root->transform.Find("DeliveryPanel/DeliveryAdress/Panel/Guide/Dial/Needle")
                           ->gameObject->GetComponent<RectTransform>();
        // Only the needle's direction is checked; how far from the dial's centre it sits is left
        // to the layout.
        const Vec2 dir = glm::normalize(needle->anchoredPosition);
        EXPECT_NEAR(dir.x, c.needle.x, 0.02f);
        EXPECT_NEAR(dir.y, c.needle.y, 0.02f);
    }
    EXPECT_EQ(Card(), "Rua Sete de Setembro, N° 118, Bairro Jardim América");
    EXPECT_EQ(TextAt("DeliveryAdress/Panel/Guide/Distance"), "40 m");
    ASSERT_TRUE(Marker()) << "a marker over the address";
    EXPECT_EQ(Marker()->GetComponent<DeliveryMarker>()->target, Vec3(0, 0, 40));
}

TEST_F(DeliveryPanelsTest, ThePromptNamesTheHandOverKeyWithinFiveUnits) {
    Adress(Name("Rua A", 1), {0, 0.7f, 30});
    Mount();
    Step();
    auto promptShown = [&] { return ViewShown("DeliveryAdress/Prompt"); };
    in->inputType = InputManager::kJoystick;
    // The name depends on inputType, so it has to be read while the controller is the current
    // source. The last case uses it as its expected text.
    const std::string pad = in->ButtonName(9);
    ASSERT_FALSE(pad.empty());
    EXPECT_EQ(pad.find("joystick"), std::string::npos) << "what the pad prints on it: " << pad;
    struct Case {
        const char* what;
        int source;
        float z;
        std::string prompt;  // empty: no prompt
    };
    // Bike and address share the height 0.7, so the distance is just the difference in z: 30 - 24
    // = 6 is too far, and 30 - 25 = 5 still counts.
    const Case cases[] = {
        {"keyboard, 6 units away", InputManager::kKeyboard, 24, ""},
        {"keyboard, 5 units away", InputManager::kKeyboard, 25, "Shift: entregar"},
        {"controller, at the door", InputManager::kJoystick, 29, pad + ": entregar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in->inputType = c.source;
        MoveTo({0, 0.7f, c.z});
        Step();
        EXPECT_EQ(promptShown(), !c.prompt.empty());
        if (!c.prompt.empty()) {
            EXPECT_EQ(TextAt("DeliveryAdress/Prompt/Text"), c.prompt);
        }
    }
    // The last case left the bike one unit from the door with the controller as source, so button
    // 9 is accepted here.
    in->inputType = InputManager::kKeyboard;
    Press(9);
    Step();
    EXPECT_FALSE(promptShown()) << "gone once the hand-over runs";
    ASSERT_TRUE(Marker());
    EXPECT_FALSE(Marker()->ActiveSelf()) << "the marker too";
    // The bike has not yet stood long enough for the request to be dropped by driving, so the
    // prompt comes back and asks the rider to stop instead of naming a key.
    vehicle->velocity = 3;
    Step();
    ASSERT_TRUE(tour->waitFinishDelivery) << "rolling before 0.5 s of standing keeps the request";
    EXPECT_TRUE(promptShown());
    EXPECT_EQ(TextAt("DeliveryAdress/Prompt/Text"), "Pare para entregar");
}

TEST_F(DeliveryPanelsTest, TheMarkerGoesWithTheCard) {
    Adress(Name("Rua A", 1), {0, 0, 30});
    Mount();
    Step();
    ASSERT_TRUE(Marker());
    Dismount();
    Step();
    // Getting off removes the marker object altogether, while a running hand-over only hides it.
    EXPECT_FALSE(Marker());
    Mount();
    Step();
    EXPECT_TRUE(Marker());
}

// ---- the statement -----------------------------------------------------------------------------

TEST_F(DeliveryPanelsTest, TheStatementPaysOnlyATourWhoseEveryJobSucceeded) {
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<std::string> amounts;
        const char* total;
        const char* title;
        int pay;
    };
    // A job value of 0 means failed and shows "Falha". One failure voids the whole tour, so the 50
    // earned in the second case is listed but the total is $0. The sum is cut to whole money, not
    // rounded: 12.4 + 12.4 = 24.8 pays 24. Single amounts keep their fraction, written with a
    // comma.
    const Case cases[] = {
        {"three jobs of 50", {50, 50, 50}, {"50", "50", "50"}, "$150", "Tarefa concluída!", 150},
        {"the second timed out", {50, 0, 0}, {"50", "Falha", "Falha"}, "$0", "Tarefa não concluída!", 0},
        {"12.5 per job", {12.5f, 12.5f}, {"12,5", "12,5"}, "$25", "Tarefa concluída!", 25},
        {"12.4 per job: the fraction is cut", {12.4f, 12.4f}, {"12,4", "12,4"}, "$24", "Tarefa concluída!", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A balance other than 0 shows that the pay is added to it and does not replace it.
        Database::data.money = 7;
        MountOnTour(static_cast<int>(c.values.size()));
        // Writing the values directly skips the hand-overs; the statement reads nothing but these.
        for (size_t i = 0; i < c.values.size(); ++i) tour->deliveries[i].value = c.values[i];
        // Without this, the file saved by an earlier paid case would still be there and an unpaid
        // case would seem to have saved.
        std::filesystem::remove(SavePath());
        tour->FinishDelivery();
        Step();
        EXPECT_TRUE(ViewShown("DeliveryFinish"));
        EXPECT_FALSE(ViewShown("DeliveryAdress"));
        EXPECT_FALSE(vehicle->control);
        const auto rows = Rows();
        // One row for each job plus the closing "Ganhos" row. It is an ASSERT because the loop
        // below indexes rows by job.
        ASSERT_EQ(rows.size(), c.values.size() + 1);
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(rows[i].first, delivery::AdressLine(tour->deliveries[i].adress->name));
            EXPECT_EQ(rows[i].second, c.amounts[i]);
        }
        EXPECT_EQ(rows.back(), std::make_pair(std::string("Ganhos"), std::string(c.total)));
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Database::data.money, 7 + c.pay);
        const std::optional<Data> saved = ReadSave();
        EXPECT_EQ(saved.has_value(), c.pay > 0) << "written at once, and only for a paid tour";
        if (saved) {
            EXPECT_EQ(saved->money, 7 + c.pay);
        }
        EXPECT_EQ(touch->Count("HideAll"), 1);
        // Next case on a fresh vehicle state.
        tour->CancelDelivery();
        Step();
        // The next case creates addresses with the same names and places, so leftovers would join
        // its draw as second doors of the same houses.
        for (GameObject* a : GameObject::FindGameObjectsWithTag("Adress")) h.world.Destroy(a);
        touch->messages.clear();
        Step();
    }
}

TEST_F(DeliveryPanelsTest, MoneyNeverWrapsPastTheLargestBalance) {
    // This is 47 short of the largest 32-bit int. A pay of 100 would overflow it, so the balance
    // must stop at 2147483647.
    Database::data.money = 2147483600;
    MountOnTour(2);
    for (DeliveryClass& j : tour->deliveries) j.value = 50;
    tour->FinishDelivery();
    Step();
    EXPECT_EQ(Database::data.money, 2147483647);
}

TEST_F(DeliveryPanelsTest, ButtonEightContinuesOnReleaseAndButtonOneStopsOnPress) {
    MountOnTour(1);
    tour->FinishDelivery();
    Step();
    Press(8);
    EXPECT_TRUE(ViewShown("DeliveryFinish")) << "nothing on the press";
    Release(8);
    EXPECT_TRUE(ViewShown("DeliveryRestart"));
    EXPECT_FALSE(ViewShown("DeliveryFinish"));

    // Finishing again brings the statement back from the restart view, so the other button can be
    // tried on the same tour.
    tour->FinishDelivery();
    Step();
    // Moves the bike off its depot first; otherwise the position check below would prove nothing.
    MoveTo({3, 0.7f, 20});
    Press(1);
    Step();
    EXPECT_EQ(vehicle->state, 0) << "the rider gets off";
    EXPECT_EQ(bike->transform.Position(), kDepot);
    EXPECT_FALSE(Panel());
}

TEST_F(DeliveryPanelsTest, TheStickScrollsTheListWhichOpensAtItsEnd) {
    for (int i = 0; i < 10; ++i) Adress(Name("Rua " + std::to_string(i), i + 1), {0, 0, 10.0f * (i + 1)});
    Script(10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Mount();
    tour->FinishDelivery();
    Step(10);
    auto* bar = root->transform.Find("DeliveryPanel/DeliveryFinish/Panel/Panel/Scrollbar")
                    ->gameObject->GetComponent<Scrollbar>();
    // Value 0 is the bottom of the list, unlike a plain scroll view, which starts at 1.
    EXPECT_EQ(bar->value, 0) << "at the end, where the total stands";
    EXPECT_LT(bar->size, 1) << "eleven rows do not fit";
    in->axis2 = 0.3f;  // any deflection scrolls at one length per second
    Advance(0.5);
    // Half a second gives 0.5 although the stick is at 0.3: only its sign counts. Scaling by the
    // deflection would give 0.15.
    EXPECT_NEAR(bar->value, 0.5f, 0.05f);
    Advance(0.55);
    // 0.5 + 0.55 is past the end, so the value is clamped to exactly 1 and can be compared without
    // a tolerance.
    EXPECT_EQ(bar->value, 1) << "at the top within a second";
    in->axis2 = -1;
    Advance(0.2);
    EXPECT_NEAR(bar->value, 0.8f, 0.05f);
}

// ---- the restart -------------------------------------------------------------------------------

TEST_F(DeliveryPanelsTest, ContinueStartsANewTourFromTheDepotFourSecondsLater) {
    MountOnTour(2);
    for (DeliveryClass& j : tour->deliveries) j.value = 50;
    MoveTo({5, 0.7f, 25});
    tour->FinishDelivery();
    Step();
    Release(8);
    ASSERT_TRUE(ViewShown("DeliveryRestart"));
    float highest = 0;
    // -1 means the new tour has not been seen yet. Together with the 5 s limit it makes a
    // countdown that never ends fail at the ASSERT instead of looping for ever.
    double started = -1;
    const double continued = Time::time;
    while (Time::time < continued + 5 && started < 0) {
        Step();
        highest = std::max(highest, BarAt("DeliveryRestart/Panel/Slider"));
        if (tour->startDelivery) started = Time::time;
    }
    ASSERT_GT(started, 0);
    EXPECT_NEAR(started - continued, 4, 0.1);
    EXPECT_LE(highest, 1) << "the bar never passes full";
    EXPECT_TRUE(ViewShown("DeliveryAdress"));
    EXPECT_FALSE(ViewShown("DeliveryRestart"));
    EXPECT_EQ(bike->transform.Position(), kDepot);
    // The bike finished at (5, 0.7, 25), so distances taken before it was put back would differ.
    // Every job's distance is the straight line from the depot, while its time is counted from the
    // previous address.
    for (const DeliveryClass& j : tour->deliveries)
        EXPECT_NEAR(j.distance, glm::length(j.adress->transform.Position() - kDepot), 1e-4)
            << "measured from the depot";
    EXPECT_TRUE(vehicle->control);
    EXPECT_EQ(touch->Count("ShowAll"), 1);
}

// ---- mended paths ------------------------------------------------------------------------------

TEST_F(DeliveryPanelsTest, TheLastHandOverWhileOnFootIsPaidWhenTheRiderComesBack) {
    Database::data.money = 0;
    MountOnTour(1);
    MoveTo({1, 0.7f, 10});
    Press(9);
    Advance(0.6);  // the control is back: the rider gets off at the door
    Dismount();
    // With the 0.6 s before, this passes the 2 s stand. The last job ends the tour at once,
    // without the pause that comes between jobs.
    Advance(2);
    EXPECT_FALSE(tour->startDelivery);
    EXPECT_EQ(tour->deliveries[0].value, 50) << "handed over while the rider stood beside the bike";
    // The job is done but the money waits for the statement, which needs a rider on the bike.
    EXPECT_EQ(Database::data.money, 0);
    Mount();
    Step();
    EXPECT_TRUE(ViewShown("DeliveryFinish")) << "the statement waited for the rider";
    EXPECT_EQ(Database::data.money, 50);
    // Mounting normally makes a tour; here it must show the unpaid statement first.
    EXPECT_FALSE(tour->startDelivery);
}

// A vehicle that refuses to let the rider off (it still moves).
class RollingVehicle : public FakeVehicle {
public:
    // Only records the call and leaves state as it is, so the caller has to look at state to learn
    // that the dismount was refused.
    void SetState0() override { calls.push_back("SetState0"); }
};

TEST_F(DeliveryPanelsTest, StopWhileTheVehicleStillRollsGivesTheRiderTheControlBack) {
    // The fixture's `vehicle` is gone from here on, so the rest of the test uses `rolling`. The
    // Step() lets the old component go before its replacement is added.
    h.world.Destroy(vehicle);
    Step();
    RollingVehicle* rolling = bike->AddComponent<RollingVehicle>();
    // Puts the rider on directly, without going through Mount().
    rolling->state = 1;
    Adress(Name("Rua A", 1), {0, 0, 10});
    Step();
    tour->FinishDelivery();
    Step();
    EXPECT_FALSE(rolling->control);
    Press(1);
    Step();
    EXPECT_EQ(rolling->state, 1) << "the dismount was refused";
    EXPECT_FALSE(Panel());
    EXPECT_TRUE(rolling->control) << "not left stuck without control or panel";
}

TEST_F(DeliveryPanelsTest, TheCardShownAgainOverTheStatementStepsAside) {
    MountOnTour(1);
    tour->FinishDelivery();
    Step();
    // The pause panel shows the card by its path when it closes, whatever the view.
    root->transform.Find("DeliveryPanel/DeliveryAdress")->gameObject->SetActive(true);
    // A single frame must be enough for the panel to switch the card off again.
    Step();
    EXPECT_FALSE(ViewShown("DeliveryAdress"));
    EXPECT_TRUE(ViewShown("DeliveryFinish"));
}

// ---- the templates -------------------------------------------------------------------------------

TEST_F(DeliveryPanelsTest, EveryDeliveryVehicleTemplateCanCompleteAndPayAJob) {
    // Counts the templates found, because the loop skips absent ones and would otherwise pass
    // without checking anything. Only the car may be missing, hence at least 2.
    int vehicles = 0;
    for (const char* name : {"MT001Delivery", "Motorbike2Delivery", "car1Delivery"}) {
        const Template* t = Disk().FindTemplate(name);
        if (!t) continue;  // the car comes with its own work
        SCOPED_TRACE(name);
        GameObject* go = h.world.Instantiate(*t);
        auto* d = go->GetComponent<Delivery>();
        ASSERT_TRUE(d) << "carries the job engine";
        EXPECT_GE(d->completeWaitFinishDeliveryTime, Delivery::kControlBack) << "the control is back before the end";
        EXPECT_GT(d->deliveryValue, 0) << "a pay of 0 counts as failed";
        // An empty panel name stands for the default, "DeliveryPanel".
        EXPECT_TRUE(Disk().FindTemplate(d->deliveryPanel.name.empty() ? "DeliveryPanel" : d->deliveryPanel.name))
            << "its panel template is there";
        EXPECT_TRUE(Vehicle::Of(go)) << "reachable as a vehicle";
        h.world.Destroy(go);
        ++vehicles;
    }
    EXPECT_GE(vehicles, 2);
}

}  // namespace
}  // namespace kal::test
