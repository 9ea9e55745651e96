// The shop's purchase heard on OpenAL's loopback device: the till rings when the money goes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/CitySounds.h"
#include "tests/scenarios/GarageFixture.h"

namespace kal::test {
namespace {

class SoundShop : public GarageScenario {
protected:
    void SetUp() override {
        GarageScenario::SetUp();
        loopbackAudio = true;
    }
    double RmsSince(size_t mark) const {
        const auto& r = game->game().SoundRecording();
        double sum = 0;
        for (size_t i = mark; i < r.size(); ++i) sum += double(r[i]) * r[i];
        return r.size() > mark ? std::sqrt(sum / double(r.size() - mark)) : 0;
    }
};

TEST_F(SoundShop, ThePurchaseRingsTheTill) {
    EnterWorld([](Data& d) { d.money = 1900; });
    if (GameObject* root = GameObject::Find("SystemManager"))
        if (auto* c = root->GetComponent<CitySounds>()) c->dayVolume = 0;
    for (const Vec3& p : {Vec3(57, 0, 19), Vec3(57, 0, 5), Vec3(90, 0, 5), Vec3(90, 0, -25)})
        ASSERT_TRUE(WalkTo(p, 0.8f, 40));
    ASSERT_TRUE(WalkOntoForecourt(kStand1));
    ReleaseAll();
    game->Advance(1);
    PressKey("f");
    game->Advance(0.5);
    ASSERT_TRUE(Shown("SystemManager/ShopVehiclePanel/Buy"));
    // The panel's own click aside: the till's bell rings on for most of a second.
    PressKey("f");
    ASSERT_EQ(Database::data.money, 0) << "bought";
    game->Advance(0.15);
    const size_t after = game->game().SoundRecording().size();
    game->Advance(0.5);
    EXPECT_GT(RmsSince(after), 0.004);
}

}  // namespace
}  // namespace kal::test
