// Pictures of the garage and the shop as a player sees them, for a person to look at: the garage
// from the yard by day and by night, its room with a vehicle on the spot, the garage list, the
// shop's forecourt, the purchase panel's three pages and the delivery notice. Written to
// $KAL_SHOT_DIR (or a temporary directory); each is checked to be a drawn scene.
#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "tests/scenarios/GarageFixture.h"

namespace kal::test {
namespace {

class GarageShots : public GarageScenario {
protected:
    void At(int hour) {
        LocalTime t;
        t.year = 2026, t.month = 3, t.day = 10, t.hour = hour;
        Clock::SetSource([t] { return t; });
    }
    // Turns the player's view to look at `target` (body by yaw, camera by pitch).
    void Look(const Vec3& target) {
        Face(target);
        Player* p = OnFoot();
        if (!p || !p->cam) return;
        Transform& cam = p->cam->transform;
        const float pitch = math::EulerAngles(math::LookRotation(target - cam.Position())).x;
        cam.SetLocalEulerAngles(Vec3(pitch, 0, 0));
        game->Step(2);
    }
};

TEST_F(GarageShots, TheGarageFromTheYardInsideAndItsList) {
    EnterWorld([](Data& d) {
        d.money = 800;
        d.userMotorbikes = {{"MT1", 0, 1000}, {"MT2", 1, 2000}, {"BCM1", 3, 500}};
    });
    OpenRenderer();
    ASSERT_TRUE(render);
    ASSERT_TRUE(WalkTo({51, 0, 26}, 0.5f, 15));
    Look({49, 2.2f, 16.5f});
    Shot("GarageOutside");
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Advance(6);
    ASSERT_TRUE(WalkTo({50.2f, 0, 17.6f}, 0.3f, 10, false));
    Look({49, 0.6f, 12.7f});
    Shot("GarageInside");
    ASSERT_TRUE(WalkTo(kSpotFront, 0.3f, 10, false));
    game->Step(3);
    PressKey("f");
    PressKey("s");
    game->Advance(1.5);
    Shot("GarageList");
}

TEST_F(GarageShots, TheGarageAtNight) {
    At(21);
    EnterWorld([](Data& d) { d.userMotorbikes = {{"CR2", 5, 7000}}; });
    OpenRenderer();
    ASSERT_TRUE(render);
    // Standing in the open gate's reach, a few steps back, looking into the lit room.
    ASSERT_TRUE(WalkTo({50.5f, 0, 19.2f}, 0.3f, 15));
    game->Advance(6);
    Look({49, 1.2f, 13});
    Shot("GarageNight");
}

TEST_F(GarageShots, TheShopAndItsPanels) {
    EnterWorld([](Data& d) { d.money = 3000; });
    OpenRenderer();
    ASSERT_TRUE(render);
    for (const Vec3& p : {Vec3(57, 0, 19), Vec3(57, 0, 5), Vec3(90, 0, 5), Vec3(90, 0, -25), Vec3(73, 0, -27)})
        ASSERT_TRUE(WalkTo(p, 0.8f, 40));
    Look({71, 1.5f, -46});
    Shot("ShopForecourt");
    ASSERT_TRUE(WalkOntoForecourt(kStand1));
    PressKey("f");
    game->Advance(0.6);
    Shot("ShopBuy");
    PressKey("f");
    game->Advance(1.0);
    Shot("ShopTransaction");
    game->Advance(1.3);
    Shot("ShopPurchased");
    PressKey("e");
    ASSERT_TRUE(WalkOffForecourt());
    ASSERT_TRUE(WalkTo({kStand1.x + 35, 0, -25}, 0.8f, 20));
    game->Step(20);
    Shot("ShopDelivered");
}

}  // namespace
}  // namespace kal::test
