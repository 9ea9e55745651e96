// The vehicle shop as a player uses it with the keyboard: walk to a stand, "f" opens the purchase
// panel, "f" buys when the balance covers the total, the money goes and the vehicle is owned and
// saved at once, "e" leaves the last page; then ride the vehicle away, or walk away and it is
// delivered to the garage. A vehicle is never paid for twice, and a stand whose vehicle is owned is
// gone on the next load.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/garage/GarageVehicle.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/SignText.h"
#include "tests/scenarios/GarageFixture.h"

namespace kal::test {
namespace {

class ShopVisit : public GarageScenario {
protected:
    static GameObject* Panel() { return At("SystemManager/ShopVehiclePanel"); }
    static GameObject* Notice() { return GameObject::Find("ShopVehicleDeliveredPanel"); }
    static bool BuyAvailable() {
        GameObject* b = At(Buy("Buy"));
        return b && b->GetComponent<Button>()->interactable;
    }
    static std::string Page() {
        for (const char* page : {"Buy", "Transaction", "Purchased"})
            if (Shown(std::string("SystemManager/ShopVehiclePanel/") + page)) return page;
        return "";
    }

    // From the start, round the garage, along Rua das Flores and Rua Santos Dumont, back along the
    // avenue, onto the shop's forecourt past the car stands and along the row of motorbikes, in
    // front of the stand at `stand`.
    bool WalkToStand(const Vec3& stand) {
        for (const Vec3& p : {Vec3(57, 0, 19), Vec3(57, 0, 5), Vec3(90, 0, 5), Vec3(90, 0, -25)})
            if (!WalkTo(p, 0.8f, 40)) return false;
        return WalkOntoForecourt(stand);
    }
    // "f" at the stand: the panel opens and shows its buy page 0.1 s later.
    void OpenPanel() {
        PressKey("f");
        game->Advance(0.2);
    }
};

TEST_F(ShopVisit, BuyingWithExactlyTheTotalThenRidingTheVehicleAway) {
    EnterWorld([](Data& d) { d.money = 1900; });
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(GameObject::Find("ShopVehicle" + std::to_string(i))) << i;
    ASSERT_TRUE(GameObject::Find("MT1")) << "the stand shows its vehicle under its plain name";
    ASSERT_TRUE(WalkToStand(kStand1));
    game->Step(3);
    ASSERT_TRUE(GameObject::Find("ShopVehicle1")->GetComponent<ShopVehicle>()->trigger);

    OpenPanel();
    ASSERT_TRUE(Panel());
    EXPECT_EQ(Page(), "Buy");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Product/Panel (1)/Text (1)")), "MT1");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Value/Panel (1)/Text (1)")), "1000");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Taxes/Panel/Text")), "Impostos (90%)");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Taxes/Panel (1)/Text (1)")), "900");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Total/Panel (1)/Text (1)")), "$1900");
    EXPECT_EQ(TextAt(Buy("Money")), "Saldo: $1900");
    EXPECT_TRUE(BuyAvailable()) << "the balance covers the total exactly";

    // Buy: the money and the vehicle change hands and are saved before the bar has filled.
    PressKey("f");
    EXPECT_EQ(Page(), "Transaction");
    EXPECT_EQ(Database::data.money, 0);
    ASSERT_EQ(Database::data.userMotorbikes.size(), 1u);
    EXPECT_EQ(Database::data.userMotorbikes[0].name, "MT1");
    EXPECT_EQ(TextAt("SystemManager/ShopVehiclePanel/Transaction/Value"), "-$1900");
    const std::optional<Data> saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money, 0);
    ASSERT_EQ(saved->userMotorbikes.size(), 1u);
    game->Advance(1.0);
    EXPECT_EQ(Page(), "Transaction") << "the bar takes 2 seconds";
    EXPECT_NEAR(At("SystemManager/ShopVehiclePanel/Transaction/Slider")->GetComponent<Slider>()->value, 0.5f, 0.05f);
    game->Advance(1.1);
    ASSERT_EQ(Page(), "Purchased");
    const Image* picture = At("SystemManager/ShopVehiclePanel/Purchased/Panel/Image")->GetComponent<Image>();
    ASSERT_TRUE(picture->sprite) << "the picture of the bought vehicle";
    EXPECT_GT(picture->sprite->Width(), 0);

    // "e" leaves the panel; the vehicle on the spot can now be mounted and ridden away.
    PressKey("e");
    EXPECT_FALSE(Panel());
    EXPECT_TRUE(OnFoot()->control);
    game->Step(3);
    EXPECT_EQ(OnFoot()->getMotorbike, "MT1") << "in reach of the bought vehicle";
    PressKey("f");
    GameObject* bike = GameObject::Find("MT1");
    ASSERT_TRUE(bike);
    ASSERT_EQ(Vehicle::Of(bike)->State(), 1) << "riding it";
    // Out along the lane in front of the motorbikes, past the car stands and up to the avenue.
    ASSERT_TRUE(RideTo(bike, {kLane + 0.5f, 0, kRow}, 1.2f, 20, 3));
    ASSERT_TRUE(RideTo(bike, {kLane, 0, -25}, 1.5f, 20, 2));
    ASSERT_TRUE(RideTo(bike, {kStand1.x + 34, 0, -25}, 1.5f, 20));
    game->Step(3);
    EXPECT_FALSE(GameObject::Find("ShopVehicle1")) << "the stand is gone";
    EXPECT_TRUE(GameObject::Find("MT1")) << "the ridden vehicle stays in the world";
    EXPECT_FALSE(Notice()) << "nothing is delivered: the player has it";
}

TEST_F(ShopVisit, TwoPurchasesWalkingAwayThenBothInTheGarageAfterARestart) {
    EnterWorld([](Data& d) { d.money = 950 + 1900; });
    // BCM1 first: 500 plus 90 % tax.
    ASSERT_TRUE(WalkToStand(kStand4));
    OpenPanel();
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Total/Panel (1)/Text (1)")), "$950");
    PressKey("f");
    game->Advance(2.2);
    ASSERT_EQ(Page(), "Purchased");
    PressKey("e");
    // Then MT1 at the next stand; bought later, yet first in the owned list (lower model).
    ASSERT_TRUE(WalkTo({kStand4.x, 0, kRow}, 0.3f, 5));
    ASSERT_TRUE(WalkTo({kStand1.x, 0, kRow}, 0.3f, 5));
    ASSERT_TRUE(WalkTo({kStand1.x, 0, kStand1.z + 1.65f}, 0.15f, 5, false));
    OpenPanel();
    PressKey("f");
    game->Advance(2.2);
    ASSERT_EQ(Page(), "Purchased");
    PressKey("e");
    EXPECT_EQ(Database::data.money, 0);
    ASSERT_EQ(Database::data.userMotorbikes.size(), 2u);
    EXPECT_EQ(Database::data.userMotorbikes[0].name, "MT1");
    EXPECT_EQ(Database::data.userMotorbikes[1].name, "BCM1");

    // Walking away: past 30 units from each stand its vehicle is delivered and the stand goes; the
    // second delivery while the notice shows changes its text.
    ASSERT_TRUE(WalkOffForecourt());
    ASSERT_TRUE(WalkTo({100, 0, -25}, 0.8f, 20));
    game->Step(3);
    ASSERT_TRUE(Notice()) << "the delivery notice";
    EXPECT_EQ(TextAt("ShopVehicleDeliveredPanel/Text"), "Veiculos entregue na sua garagem!");
    EXPECT_FALSE(GameObject::Find("ShopVehicle1"));
    EXPECT_FALSE(GameObject::Find("ShopVehicle4"));
    EXPECT_FALSE(GameObject::Find("MT1")) << "the vehicles went to the garage";
    EXPECT_FALSE(GameObject::Find("BCM1"));
    game->Advance(5.1);
    EXPECT_FALSE(Notice()) << "the notice goes after 5 seconds";

    // A new run of the program: the stands of owned vehicles remove themselves at once, and the
    // garage offers what was bought.
    RestartGame();
    game->Step();
    EXPECT_FALSE(GameObject::Find("ShopVehicle1"));
    EXPECT_FALSE(GameObject::Find("ShopVehicle4"));
    EXPECT_TRUE(GameObject::Find("ShopVehicle2")) << "MT2 is still for sale";
    EXPECT_FALSE(GameObject::Find("MT1")) << "no stand shows an owned vehicle";
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Step(5);
    GameObject* stand = GameObject::Find("Vehicle");
    ASSERT_TRUE(stand);
    GameObject* shown = stand->GetComponent<GarageVehicle>()->currentMotorbike.Get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "MT1(Clone)");
}

// The purchase panel can close while the money is being taken: here the player opens it and buys in
// mid-jump and lands outside the stand's reach. The vehicle is owned and paid; the stand still
// offers it until the next load, but never takes the money again.
TEST_F(ShopVisit, AVehicleIsNeverPaidForTwice) {
    EnterWorld([](Data& d) { d.money = 2 * 1900; });
    ASSERT_TRUE(WalkToStand({kStand1.x + 0.8f, kStand1.y, kStand1.z}));
    Face({50, 0, kStand1.z + 1.65f});
    Key("w", true);
    game->Advance(0.5);
    Key("space", true);
    game->Step();
    Key("space", false);
    PressKey("f");
    ASSERT_TRUE(Panel()) << "opened in the air, in reach";
    game->Advance(0.1);
    PressKey("f");
    EXPECT_EQ(Database::data.money, 1900) << "bought";
    ASSERT_TRUE(game->StepUntil([] { return !Panel(); }, 2)) << "landing out of reach closes the panel";
    ReleaseAll();
    ASSERT_EQ(Database::data.userMotorbikes.size(), 1u);
    EXPECT_TRUE(GameObject::Find("ShopVehicle1")) << "the stand still stands";

    // Back at the stand: the panel opens, but the vehicle cannot be bought again.
    ASSERT_TRUE(WalkTo({kStand1.x, 0, kRow}, 0.3f, 10, false));
    ASSERT_TRUE(WalkTo({kStand1.x, 0, kStand1.z + 1.65f}, 0.15f, 10, false));
    OpenPanel();
    ASSERT_EQ(Page(), "Buy");
    EXPECT_FALSE(BuyAvailable()) << "already owned";
    PressKey("f");
    game->Advance(0.5);
    EXPECT_EQ(Page(), "Buy");
    EXPECT_EQ(Database::data.money, 1900) << "no second debit";
    EXPECT_EQ(Database::data.userMotorbikes.size(), 1u);
    EXPECT_EQ(ReadSave()->money, 1900);
    PressKey("e");
    EXPECT_FALSE(Panel()) << "button 1 cancels";
}

// Price 999 at a 15 % rate: the tax shows its fraction, the total drops it, and one short of the
// total buys nothing.
TEST_F(ShopVisit, ATaxWithAFractionAndABalanceOneShort) {
    EnterWorld([](Data& d) {
        d.money = 1147;
        d.taxes = 0.15f;
        d.stockMotorbikes[0].price = 999;
    });
    ASSERT_TRUE(WalkToStand(kStand1));
    OpenPanel();
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Value/Panel (1)/Text (1)")), "999");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Taxes/Panel/Text")), "Impostos (15%)");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Taxes/Panel (1)/Text (1)")), "149.85");
    EXPECT_EQ(TextAt(Buy("Panel/Panel/Total/Panel (1)/Text (1)")), "$1148");
    EXPECT_EQ(TextAt(Buy("Money")), "Saldo: $1147");
    EXPECT_FALSE(BuyAvailable());
    PressKey("f");
    game->Advance(0.5);
    EXPECT_EQ(Page(), "Buy") << "nothing happens";
    EXPECT_EQ(Database::data.money, 1147);
    EXPECT_TRUE(Database::data.userMotorbikes.empty());
    EXPECT_EQ(At("ShopVehicle1/Etiqueta/Preco")->GetComponent<SignText>()->text, "MT1\nPreço: 999")
        << "the stand's price tag";
}

// The whole loop: a delivery tour earns the rest of the money, the shop sells the motorbike, the
// player walks away from it, and on the next run of the program it waits in the garage.
TEST_F(ShopVisit, EarnOnATourBuyAndFindTheVehicleInTheGarageAfterARestart) {
    EnterWorld([](Data& d) { d.money = 1825; });
    Vehicle* bike = Bike("MT001Delivery");
    ASSERT_TRUE(bike);
    Delivery* tour = TourOf(bike);
    ASSERT_TRUE(tour);
    ScriptNextTour(Nearest(Pose(bike).Position(), 3));
    GetOn(bike);
    ASSERT_TRUE(tour->startDelivery);
    for (int job = 0; job < 3; ++job) {
        DeliverCurrentJob(bike);
        if (job < 2) {
            ASSERT_TRUE(game->StepUntil([&] { return tour->currentDelivery == job + 1; }, 4));
        }
    }
    game->Step(2);
    ASSERT_TRUE(Shown("SystemManager/DeliveryPanel/DeliveryFinish")) << "the statement";
    const int earned = Database::data.money - 1825;
    EXPECT_EQ(earned, delivery::PayOf(3 * tour->deliveryValue));
    ASSERT_GE(Database::data.money, 1900) << "enough for MT1 and its tax";
    PressKey("e");
    game->Advance(1);
    ASSERT_TRUE(OnFoot()) << "the tour stopped, the rider on foot";

    // To the shop along Avenida Brasil and the avenue, and buy.
    ASSERT_TRUE(WalkTo({-3, 0, -25}, 0.8f, 30));
    ASSERT_TRUE(WalkOntoForecourt(kStand1));
    OpenPanel();
    ASSERT_TRUE(BuyAvailable());
    PressKey("f");
    game->Advance(2.2);
    ASSERT_EQ(Page(), "Purchased");
    PressKey("e");
    ASSERT_TRUE(WalkOffForecourt());
    ASSERT_TRUE(WalkTo({kStand1.x + 35, 0, -25}, 0.8f, 20));
    game->Step(3);
    EXPECT_TRUE(Notice()) << "delivered to the garage";
    EXPECT_EQ(ReadSave()->money, Database::data.money);

    // The next run: the garage offers the motorbike.
    RestartGame();
    EXPECT_EQ(Database::data.money, 1825 + earned - 1900);
    ASSERT_TRUE(WalkTo(kGateFront, 0.4f));
    game->Step(5);
    GameObject* stand = GameObject::Find("Vehicle");
    ASSERT_TRUE(stand);
    GameObject* shown = stand->GetComponent<GarageVehicle>()->currentMotorbike.Get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "MT1(Clone)");
    ASSERT_TRUE(WalkTo(kSpotFront, 0.3f, 10, false));
    game->Step(3);
    PressKey("f");
    PressKey("f");
    EXPECT_TRUE(GameObject::Find("MT1")) << "and the player rides it";
    EXPECT_FALSE(OnFoot());
}

}  // namespace
}  // namespace kal::test
