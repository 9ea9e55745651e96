// A small world for delivery tours: "SystemManager", an input service whose fields the test
// writes, a test vehicle tagged "Motorbike" carrying the real `Delivery` component, address
// objects placed by the test, the real delivery panel templates, a "Database" saving into a
// temporary directory, and a probe on "Touch" that records the messages it receives. Frames are
// 1/50 s long.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Random.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "support/FakeVehicle.h"
#include "support/Harness.h"

namespace kal::test {

// Records the named messages that reach "Touch".
class TouchRecorder : public Component {
    KAL_COMPONENT(TouchRecorder)
    std::vector<std::string> messages;
    int Count(const std::string& m) const {
        int n = 0;
        for (const auto& e : messages) n += e == m;
        return n;
    }
    template <int I>
    void Note() {
        messages.push_back(Names()[I]);
    }
    static const std::vector<std::string>& Names() {
        static const std::vector<std::string> names = {
            "ShowAll",     "HideAll",     "ShowButton1", "HideButton1", "ShowButton2",
            "HideButton2", "ShowButton9", "HideButton9", "HideButton8", "SaveButton9Transparence"};
        return names;
    }
    static void Describe(TypeBuilder<TouchRecorder>& t) { Add(t, std::make_integer_sequence<int, 10>()); }
    template <int... I>
    static void Add(TypeBuilder<TouchRecorder>& t, std::integer_sequence<int, I...>) {
        (t.Method(Names()[I].c_str(), &TouchRecorder::Note<I>), ...);
    }
};

class TourWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    static Assets& Disk() {
        static std::unique_ptr<Assets> disk = [] {
            RegisterAllComponents();
            auto a = std::make_unique<Assets>(Assets::DefaultDir());
            a->LoadAll();
            return a;
        }();
        return *disk;
    }

    void SetUp() override {
        RegisterComponent<TouchRecorder>();
        log::SetQuiet(true);
        Time::Reset();
        Constants::Reset();
        Random::Seed(14);
        h.world.SetAssets(&Disk());
        ui = std::make_unique<UiModule>(h.world, UiModule::Options{.draw = false, .readDevices = false});
        ui->SetWindowSize(640, 360);
        h.world.AddModule(ui.get());
        DataDir::Set(temp.Str());
        Database::firstLoad = false;
        h.world.CreateObject("Database")->AddComponent<Database>();
        Database::data.money = 0;
        root = h.world.CreateObject("SystemManager");
        GameObject* im = h.world.CreateObject("InputManager");
        in = im->AddComponent<InputManager>();
        touch = h.world.CreateObject("Touch")->AddComponent<TouchRecorder>();
        bike = h.world.CreateObject("MT001Delivery");
        bike->tag = "Motorbike";
        bike->transform.SetPositionAndRotation(kDepot, math::Identity());
        vehicle = bike->AddComponent<FakeVehicle>();
        tour = bike->AddComponent<Delivery>();
        tour->deliveryPanel = TemplateRef{"DeliveryPanel", Disk().FindTemplate("DeliveryPanel")};
        tour->completeWaitFinishDeliveryTime = 2;
        tour->deliveryValue = 50;
        Step();
        in->inputType = InputManager::kKeyboard;
    }
    void TearDown() override {
        h.world.DestroyAll();
        h.world.RemoveModule(ui.get());
        Random::SetSource({});
        log::SetQuiet(false);
    }

    void Step(int frames = 1) { h.Step(frames, kFrame); }
    void Advance(double seconds) { h.Advance(seconds, kFrame); }
    // One frame with button n gone down (and held), or released.
    void Press(int n) {
        InputManager::ButtonFlags b = in->Button(n);
        b.down = b.stay = true;
        Step();
        b.down = false;
    }
    void Release(int n) {
        InputManager::ButtonFlags b = in->Button(n);
        b.stay = false;
        b.up = true;
        Step();
        b.up = false;
    }

    GameObject* Adress(const std::string& name, const Vec3& at) {
        GameObject* a = h.world.CreateObject(name);
        a->tag = "Adress";
        a->transform.SetPosition(at);
        return a;
    }
    // A city-style address name: parts 5, 6 and 7 are neighbourhood, street and number.
    static std::string Name(const std::string& street, int number, const std::string& area = "Centro") {
        return "Adress-0-0-0-0-" + area + "-" + street + "-" + std::to_string(number);
    }
    // The random draws of the next tour: `jobs` jobs, then the candidate indices in order.
    void Script(int jobs, int candidates, std::vector<int> picks) {
        auto values = std::make_shared<std::vector<double>>();
        const int maxJobs = std::min(candidates, Delivery::kMaxJobs);
        values->push_back((jobs - 1 + 0.5) / maxJobs);
        for (int i : picks) values->push_back((i + 0.5) / candidates);
        auto next = std::make_shared<size_t>(0);
        // Afterwards an even spread (a constant would make a tour's draws repeat for ever).
        Random::SetSource([values, next] {
            const size_t i = (*next)++;
            return i < values->size() ? (*values)[i] : std::fmod(0.618033988749895 * double(i), 1.0);
        });
    }

    // Gets on and lets the tour start.
    void Mount() {
        vehicle->state = 1;
        Step();
    }
    void Dismount() {
        vehicle->state = 0;
        Step();
    }
    void MoveTo(const Vec3& p) { bike->transform.SetPosition(p); }

    DeliveryPanel* Panel() const {
        Transform* t = root->transform.Find("DeliveryPanel");
        return t ? t->gameObject->GetComponent<DeliveryPanel>() : nullptr;
    }
    bool ViewShown(const std::string& view) const {
        Transform* t = root->transform.Find("DeliveryPanel/" + view);
        return t && t->gameObject->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        Transform* t = root->transform.Find("DeliveryPanel/" + path);
        Text* label = t ? t->gameObject->GetComponent<Text>() : nullptr;
        return label ? label->text : "<no text at " + path + ">";
    }
    float BarAt(const std::string& path) const {
        Transform* t = root->transform.Find("DeliveryPanel/" + path);
        Slider* s = t ? t->gameObject->GetComponent<Slider>() : nullptr;
        return s ? s->value : -1;
    }
    std::string Card() const { return TextAt("DeliveryAdress/Panel/Panel (1)/Text"); }
    std::string Counter() const { return TextAt("DeliveryAdress/Panel/Panel/Panel/Panel/Text"); }
    std::string TimeLeft() const { return TextAt("DeliveryAdress/Panel/Panel/Panel/Panel (1)/Text (1)"); }

    // Hands the current job over at its address: request, stand, and wait out the pause.
    void HandOver() {
        const DeliveryClass* job = tour->CurrentJob();
        ASSERT_TRUE(job);
        MoveTo(job->points.front() + Vec3(1, 0.5f, 0));
        Press(9);
        ASSERT_TRUE(tour->waitFinishDelivery);
        Advance(tour->completeWaitFinishDeliveryTime + 0.1);
    }

    TempDir temp;
    Harness h;
    std::unique_ptr<UiModule> ui;
    GameObject* root = nullptr;
    InputManager* in = nullptr;
    TouchRecorder* touch = nullptr;
    GameObject* bike = nullptr;
    FakeVehicle* vehicle = nullptr;
    Delivery* tour = nullptr;
    static constexpr Vec3 kDepot{0, 0.7f, 0};
};

}  // namespace kal::test
