// A source that stops being the active one leaves nothing behind: what it held is released (Up
// for one frame, then clear), its axes read 0, a stick with no finger reads 0, and an explanation
// overlay it left open gives back its pause.
#include <functional>

#include "InputFixture.h"
#include "game/common/DeliveryPause.h"

namespace kal::test {
namespace {

const Vec2 kEmpty{320, 300};  // inside a stick area, away from every button

struct ReleaseCase {
    const char* what;
    std::function<void(InputManager&)> select;  // the source before
    std::function<void()> hold;                 // what the player holds with it
    std::vector<int> held;                      // logical buttons held
    std::function<void()> change;               // the event that selects another source
    std::function<void()> letGo;                // the player lets go of the old device
};

TEST_F(InputSystemTest, ASourceLeftReleasesEverythingItHeld) {
    const ReleaseCase cases[] = {
        {"keys held when a finger selects touch",
         [](InputManager& m) { m.SetKeyboard(); },
         [] {
             for (const char* k : {"e", "f", "left shift", "s"}) InputInject::KeyDown(k);
         },
         {1, 8, 9, 14},
         [] { InputInject::TouchDown(0, kEmpty); },
         [] {
             for (const char* k : {"e", "f", "left shift", "s"}) InputInject::KeyUp(k);
         }},
        {"an arrow key held when a stick push selects the controller",
         [](InputManager& m) { m.SetKeyboard(); },
         [] { InputInject::KeyDown("down"); },
         {20},
         [] { InputInject::PadAxis(1, 0.9f); },
         [] { InputInject::KeyUp("down"); }},
        {"controller buttons held when a finger selects touch",
         [](InputManager& m) { m.SetJoystick(); },
         [] {
             InputInject::PadButton(0, true);
             InputInject::PadButton(6, true);
         },
         {1, 9},
         [] { InputInject::TouchDown(0, kEmpty); },
         [] {
             InputInject::PadButton(0, false);
             InputInject::PadButton(6, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputInject::ResetAll();
        h->Step(2);
        c.select(*im);
        h->Step();
        c.hold();
        h->Step(3);
        for (int n : c.held) ASSERT_TRUE(im->Button(n).stay) << n;
        c.change();
        h->Step();
        ASSERT_NE(im->inputType, std::optional<int>(InputManager::kKeyboard));
        for (int n : c.held) {
            EXPECT_FALSE(im->Button(n).stay) << n;
            EXPECT_TRUE(im->Button(n).up) << n << ": released once";
        }
        h->Step(3);
        for (int n : c.held) EXPECT_FALSE(im->Button(n).up) << n << ": then clear";
        c.letGo();
        h->Step(3);
        for (int n = 1; n <= InputManager::kButtons; ++n) {
            EXPECT_FALSE(im->Button(n).stay) << n;
            EXPECT_FALSE(im->Button(n).up) << n;
        }
        InputInject::TouchUp(0, kEmpty);
        h->Step(2);
    }
}

TEST_F(InputSystemTest, AStickDraggedWhileTheSourceChangesReadsZeroWhenTouchComesBack) {
    const Vec2 press{120, 120};
    InputInject::TouchDown(0, press);
    h->Step();
    InputInject::TouchMove(0, press + Vec2(0, 40));
    h->Step(3);
    ASSERT_GT(im->axis2, 0.5f);
    InputInject::KeyDown("z");  // the keyboard takes over while the finger is still down
    h->Step();
    ASSERT_EQ(*im->inputType, InputManager::kKeyboard);
    EXPECT_EQ(im->axis2, 0);
    InputInject::TouchUp(0, press + Vec2(0, 40));  // lifted while the stick is not listening
    InputInject::KeyUp("z");
    h->Step(2);
    InputInject::TouchDown(1, kEmpty);  // a finger elsewhere brings touch back
    h->Step(4);
    ASSERT_EQ(*im->inputType, InputManager::kTouch);
    EXPECT_EQ(touch->leftAxis->value, Vec2(0, 0));
    EXPECT_FALSE(touch->leftAxis->joyRadius->gameObject->ActiveSelf());
    EXPECT_EQ(im->axis1, 0);
    EXPECT_EQ(im->axis2, 0) << "nobody walks on with nothing held";
    InputInject::TouchUp(1, kEmpty);
    h->Step(2);
}

class PauseProbe : public Component, public DeliveryPause {
public:
    static const char* StaticTypeName() { return "PauseProbe"; }
    const TypeInfo& Type() const override { return TypeOf<PauseProbe>(); }
    bool paused = false;
    void SetDeliveryPaused(bool p) override { paused = p; }
};

TEST_F(InputSystemTest, AnOverlayLeftOpenByTouchGivesBackItsPause) {
    GameObject* sm = h->world.CreateObject("SystemManager");
    GameObject* panel = h->world.CreateObject("DeliveryPanel", &sm->transform);
    auto* tour = panel->AddComponent<PauseProbe>();
    GameObject* adress = h->world.CreateObject("DeliveryAdress", &panel->transform);
    touchObject->SendMessage("Button9Info");
    ASSERT_TRUE(Child("Panel")->ActiveSelf());
    ASSERT_TRUE(tour->paused);
    InputInject::KeyDown("w");
    h->Step();
    ASSERT_EQ(*im->inputType, InputManager::kKeyboard);
    EXPECT_FALSE(tour->paused);
    EXPECT_TRUE(adress->ActiveSelf());
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
    EXPECT_TRUE(touch->leftAxis->Enabled());
    InputInject::KeyUp("w");
    h->Step();
}

}  // namespace
}  // namespace kal::test
