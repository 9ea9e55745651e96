// Shared set-up of the delivery scenarios: the real game started into the city with the
// keyboard, the player put beside a delivery bike, tours whose draws the test can choose, and
// what a rider sees on the delivery card and the statement.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "engine/ui/Slider.h"
#include "game/common/Vehicle.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryText.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {

class DeliveryScenario : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        Random::SetSource({});
        ShellScenario::TearDown();
    }

    // A returning player (no welcome panel) with `money`, in the city, on the keyboard.
    void StartInTheCity(int money = 0, bool keyboard = true) {
        WriteSave([money](Data& d) {
            d.setup = true;
            d.wellcomePanel = true;
            d.money = money;
        });
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
        game->Step(5);
        if (keyboard) SelectKeyboard();
    }

    // A delivery vehicle of the world, reached as any other component would reach it.
    static Vehicle* Bike(const std::string& name) { return Vehicle::Of(GameObject::Find(name)); }
    static Delivery* TourOf(Vehicle* b) { return b ? b->Self().GetComponent<Delivery>() : nullptr; }
    static Transform& Pose(Vehicle* b) { return *b->Self().transform; }

    // The candidates of a first tour, in the order the engine sees them.
    static std::vector<GameObject*> Candidates() {
        return Delivery::Candidates(GameObject::FindGameObjectsWithTag("Adress"), {});
    }
    // The next tour draws `picks` (indices into Candidates()). Armed just before the frame that
    // makes the tour: nothing else draws in the update pass before the delivery engine does.
    void ScriptNextTour(const std::vector<int>& picks) {
        const int count = static_cast<int>(Candidates().size());
        auto values = std::make_shared<std::vector<double>>();
        values->push_back((picks.size() - 1 + 0.5) / std::min(count, Delivery::kMaxJobs));
        for (int i : picks) values->push_back((i + 0.5) / count);
        auto next = std::make_shared<size_t>(0);
        // Afterwards an even spread, so the lamps and later tours still vary.
        Random::SetSource([values, next] {
            const size_t i = (*next)++;
            return i < values->size() ? (*values)[i] : std::fmod(0.618033988749895 * double(i), 1.0);
        });
    }
    // The `n` candidates nearest to `from`, as indices into Candidates().
    static std::vector<int> Nearest(const Vec3& from, size_t n) {
        const std::vector<GameObject*> all = Candidates();
        std::vector<int> order(all.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return glm::length(all[a]->transform.Position() - from) < glm::length(all[b]->transform.Position() - from);
        });
        order.resize(n);
        return order;
    }

    // Puts the player on foot beside the bike and gets on with the action key.
    void GetOn(Vehicle* b) {
        GameObject* player = GameObject::Find("Player");
        ASSERT_TRUE(player) << "on foot";
        player->transform.SetPosition(Pose(b).Position() + Pose(b).Right() * 1.2f + Vec3(0, 0.3f, 0));
        game->Step(10);
        Press("f");
        Release("f");
        ASSERT_EQ(b->State(), 1) << "mounted with f";
    }
    // Gets off the way a rider does: brake to rest, hold f.
    void GetOff(Vehicle* b) {
        InputInject::KeyDown("f");
        game->StepUntil([&] { return b->State() == 0; }, 4);
        InputInject::KeyUp("f");
        game->Step();
    }
    // Puts the bike, at rest, on the road next to a hand-over point, facing along +Z.
    void RideUpTo(Vehicle* b, const Vec3& point, float away = 2.5f) {
        Vec3 at = point + Vec3(away, 0.7f, 0);
        // The points stand on the pavements beside the streets; the side towards the street's
        // middle is the road.
        const float streetsX[] = {-60, 0, 35, 90, 150};
        for (float x : streetsX)
            if (std::abs(point.x - x) < 8) at = Vec3(point.x + (x > point.x ? away : -away), 0.72f, point.z);
        const float streetsZ[] = {-90, -25, 5, 65, 125, 190};
        for (float z : streetsZ)
            if (std::abs(point.z - z) < 8) at = Vec3(point.x, 0.72f, point.z + (z > point.z ? away : -away));
        if (auto* body = b->Self().GetComponent<Rigidbody>()) {
            body->SetVelocity(Vec3(0));
            body->SetAngularVelocity(Vec3(0));
        }
        Pose(b).SetPositionAndRotation(at, math::Identity());
        game->Advance(1.0);
    }

    std::string Card() { return TextAt("SystemManager/DeliveryPanel/DeliveryAdress/Panel/Panel (1)/Text"); }
    std::string Counter() { return TextAt("SystemManager/DeliveryPanel/DeliveryAdress/Panel/Panel/Panel/Panel/Text"); }
    std::string TimeLeft() {
        return TextAt("SystemManager/DeliveryPanel/DeliveryAdress/Panel/Panel/Panel/Panel (1)/Text (1)");
    }
    std::string Prompt() {
        return Shown("SystemManager/DeliveryPanel/DeliveryAdress/Prompt")
                   ? TextAt("SystemManager/DeliveryPanel/DeliveryAdress/Prompt/Text")
                   : "";
    }
    float Bar(const std::string& path) {
        GameObject* go = At(path);
        Slider* s = go ? go->GetComponent<Slider>() : nullptr;
        return s ? s->value : -1;
    }
    float CardBar() { return Bar("SystemManager/DeliveryPanel/DeliveryAdress/Panel/Panel/Slider"); }
    std::vector<std::pair<std::string, std::string>> StatementRows() {
        std::vector<std::pair<std::string, std::string>> rows;
        GameObject* list = At("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Panel/Scroll/Content");
        if (!list) return rows;
        for (Transform* row : list->transform.Children()) {
            if (!row->gameObject->IsAlive()) continue;
            auto label = [&](const char* p) {
                Transform* t = row->Find(p);
                Text* text = t ? t->gameObject->GetComponent<Text>() : nullptr;
                return text ? text->text : std::string("?");
            };
            rows.emplace_back(label("Panel/Text"), label("Panel (1)/Text (1)"));
        }
        return rows;
    }

    // Hands the current job over by input: ride up, Shift, stand until it is done.
    void DeliverCurrentJob(Vehicle* b) {
        Delivery* d = TourOf(b);
        Vec3 point;
        float distance = 0;
        ASSERT_TRUE(d->NearestPoint(point, distance));
        RideUpTo(b, point);
        ASSERT_TRUE(d->NearestPoint(point, distance));
        ASSERT_LE(distance, Delivery::kHandOverReach) << "parked within reach";
        EXPECT_EQ(Prompt(), "Shift: entregar");
        Press("left shift");
        Release("left shift");
        ASSERT_TRUE(d->waitFinishDelivery) << "the hand-over started";
        ASSERT_TRUE(game->StepUntil([&] { return !d->waitFinishDelivery; }, d->completeWaitFinishDeliveryTime + 2));
    }
};

}  // namespace kal::test
