// Delivery tours as the renderer draws them at 640 x 360 over the city: the card while riding
// with touch and with the keyboard, the hand-over bar, the statement after a paid and after a
// failed tour, the restart countdown, and the address marker at night, near and across the city.
// The pictures go to $KAL_SHOT_DIR (or a temporary directory) for a person to look at; the test
// checks that the card, the statement and the marker are drawn where a player looks for them.
#include <gtest/gtest.h>

#include <memory>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/vehicles/Motorbike.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

using test::Near;

// The city at an hour of the day with the touch layout, "MT001Delivery" at its depot and a
// hidden 640 x 360 window.
class DeliveryView {
public:
    explicit DeliveryView(int hour) : assets(Assets::DefaultDir()) {
        log::SetQuiet(true);
        RegisterAllComponents();
        Constants::Reset();
        InputInject::ResetAll();
        assets.LoadAll();
        world.SetAssets(&assets);
        InputModuleDesc desc;
        desc.devices = false;
        input = std::make_unique<InputModule>(desc);
        std::string error;
        if (!input->Start(error)) ADD_FAILURE() << error;
        world.AddModule(input.get());
        ui = std::make_unique<UiModule>(world, UiModule::Options{.draw = true, .readDevices = true});
        world.AddModule(ui.get());
        render = test::OpenTestRenderer();
        if (!render) return;

        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        world.Instantiate("City");
        Database::data = Database::DefaultState(Database::kDefaultJson);
        Database::data.button1Info = Database::data.button9Info = true;  // no explanations over the pictures
        Database::firstLoad = true;
        GameObject* manager = world.Instantiate("InputManager");
        manager->name = "InputManager";
        im = manager->GetComponent<InputManager>();
        GameObject* go =
            world.Instantiate(*assets.FindTemplate("MT001Delivery"), {0, 0.698f, -1}, math::Euler(0, -90, 0));
        go->name = "MT001Delivery";
        bike = go->GetComponent<Motorbike>();
        tour = go->GetComponent<Delivery>();
        Step(30);
        opened = true;
    }
    ~DeliveryView() {
        world.DestroyAll();
        for (EngineModule* m : std::initializer_list<EngineModule*>{ui.get(), input.get()})
            if (m) world.RemoveModule(m);
        Clock::SetSource({});
        Random::SetSource({});
        log::SetQuiet(false);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    }
    // A tour of the three addresses nearest to the depot.
    void Mount() {
        std::vector<GameObject*> all = Delivery::Candidates(world.FindGameObjectsWithTag("Adress"), {});
        std::vector<int> order(all.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        const Vec3 depot = bike->transform->Position();
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return glm::length(all[a]->transform.Position() - depot) <
                   glm::length(all[b]->transform.Position() - depot);
        });
        std::vector<double> values{0.25};
        for (int k = 0; k < 3; ++k) values.push_back((order[k] + 0.5) / all.size());
        auto next = std::make_shared<size_t>(0);
        Random::SetSource([values, next] { return *next < values.size() ? values[(*next)++] : 0.37; });
        bike->SetState1();
        Step(3);
    }
    // The bike at rest at `at`, looking towards `look`.
    void Place(const Vec3& at, const Vec3& look) {
        bike->rb->SetVelocity(Vec3(0));
        bike->transform->SetPositionAndRotation(at, math::LookRotation(Vec3(look.x - at.x, 0, look.z - at.z)));
        Step(40);
    }
    // A spot on the road of the address's street, `along` units up or down the street, in the
    // lane on the address's side.
    static Vec3 RoadBeside(const Vec3& point, float along) {
        float gap = 1e9f, at = 0;
        bool alongX = true;
        for (float z : {-90.0f, -25.0f, 5.0f, 65.0f, 125.0f, 190.0f})
            if (std::abs(point.z - z) < gap) gap = std::abs(point.z - z), at = z, alongX = true;
        for (float x : {-60.0f, 0.0f, 35.0f, 90.0f, 150.0f})
            if (std::abs(point.x - x) < gap) gap = std::abs(point.x - x), at = x, alongX = false;
        if (alongX) return {point.x + along, 0.72f, at + (point.z < at ? -2.0f : 2.0f)};
        return {at + (point.x < at ? -2.0f : 2.0f), 0.72f, point.z + along};
    }
    Vec3 CurrentPoint() {
        Vec3 p;
        float d = 0;
        tour->NearestPoint(p, d);
        return p;
    }
    void Key(const char* key) {
        InputInject::KeyDown(key);
        Step();
        InputInject::KeyUp(key);
        Step();
    }
    // Draws the frame the last step left (only the frames looked at are drawn).
    FramePixels Frame() {
        render->Render();
        return render->ReadPixels();
    }
    FramePixels Shot(const std::string& name) {
        FramePixels f = Frame();
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((dir / (name + ".png")).string(), error)) << error;
        return f;
    }

    test::TempDir temp;
    std::filesystem::path dir = test::ShotDir(temp);
    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    std::unique_ptr<RenderModule> render;
    InputManager* im = nullptr;
    Motorbike* bike = nullptr;
    Delivery* tour = nullptr;
    bool opened = false;
};

// Pixels of the delivery orange of the marker in the 3D view (below the card).
int MarkerPixels(const FramePixels& f) {
    int n = 0;
    for (int y = 0; y < f.height; y += 2)
        for (int x = 0; x < f.width; x += 2) {
            if ((x < 312 && y < 112) || (x < 220 && y < 145)) continue;  // the card and its prompt
            const uint8_t* p = f.At(x, y);
            n += p[0] > 200 && p[1] > 60 && p[1] < 170 && p[2] < 90;
        }
    return n;
}

// The card's own colour shows at its left edge, between the edge and its contents.
bool CardShown(const FramePixels& f) { return Near(f.At(13, 70), Constants::C1(), 6); }

TEST(DeliveryScreenshot, TheCardWhileRidingTheHandOverTheStatementAndTheCountdown) {
    DeliveryView view(12);
    if (!view.opened) return;
    const FramePixels before = view.Frame();
    EXPECT_FALSE(CardShown(before)) << "no card before the ride";
    view.Mount();
    ASSERT_TRUE(view.tour->startDelivery);
    ASSERT_EQ(*view.im->inputType, InputManager::kTouch);

    // Touch: the card top left, clear of the buttons, the marker ahead.
    const Vec3 first = view.CurrentPoint();
    view.Place({2.5f, 0.72f, -1}, first);
    const FramePixels touch = view.Shot("DeliveryCardTouch");
    EXPECT_TRUE(CardShown(touch));
    EXPECT_GT(MarkerPixels(touch), 20) << "the marker over the address";

    // Keyboard, at the door, in the chase view: the prompt names the key.
    view.Key("z");
    view.bike->ThirdPerson();
    ASSERT_EQ(*view.im->inputType, InputManager::kKeyboard);
    const Vec3 door = DeliveryView::RoadBeside(first, -2);
    view.Place(door, door + (DeliveryView::RoadBeside(first, 10) - door));
    const FramePixels keyboard = view.Shot("DeliveryCardKeyboard");
    EXPECT_TRUE(CardShown(keyboard));
    Transform* prompt = GameObject::Find("SystemManager")->transform.Find("DeliveryPanel/DeliveryAdress/Prompt");
    ASSERT_TRUE(prompt && prompt->gameObject->ActiveInHierarchy()) << "Shift: entregar";

    // The hand-over bar half full.
    view.Key("left shift");
    ASSERT_TRUE(view.tour->waitFinishDelivery);
    view.Step(55);
    view.Shot("DeliveryWaiting");

    // The statement after a paid tour and after a failed one.
    for (DeliveryClass& j : view.tour->deliveries) j.value = view.tour->deliveryValue;
    view.tour->waitFinishDelivery = false;
    view.tour->FinishDelivery();
    view.Step(12);
    const FramePixels paid = view.Shot("DeliveryStatementPaid");
    EXPECT_TRUE(Near(paid.At(8, 8), Constants::C1(), 4)) << "the statement takes the screen";
    int dark = 0;
    for (int y = 0; y < paid.height / 7; ++y)
        for (int x = paid.width / 4; x < paid.width * 3 / 4; ++x) dark += paid.At(x, y)[0] < 110;
    EXPECT_GT(dark, 100) << "the title is drawn";

    view.tour->deliveries[1].value = view.tour->deliveries[2].value = 0;
    DeliveryPanel* panel =
        GameObject::Find("SystemManager")->transform.Find("DeliveryPanel")->gameObject->GetComponent<DeliveryPanel>();
    panel->SetDeliveryRestartPanel();
    view.tour->FinishDelivery();
    view.Step(12);
    view.Shot("DeliveryStatementFailed");

    // Continue: the countdown a second in.
    view.Key("f");
    view.Step(58);
    const FramePixels countdown = view.Shot("DeliveryCountdown");
    EXPECT_FALSE(Near(countdown.At(8, 8), Constants::C1(), 4)) << "the game shows around the countdown";
}

TEST(DeliveryScreenshot, TheMarkerAtNightNearAndAcrossTheCity) {
    DeliveryView view(21);
    if (!view.opened) return;
    view.Mount();
    ASSERT_TRUE(view.tour->startDelivery);
    const Vec3 first = view.CurrentPoint();
    view.Place(DeliveryView::RoadBeside(first, -45), first);
    const FramePixels near = view.Shot("DeliveryMarkerNight");
    EXPECT_GT(MarkerPixels(near), 40);
    // From across the city, far beyond the fog.
    view.Place(DeliveryView::RoadBeside(first, 190), first);
    const FramePixels far = view.Shot("DeliveryMarkerNightFar");
    EXPECT_GT(MarkerPixels(far), 6) << "still seen 200 units away";
}

}  // namespace
}  // namespace kal
