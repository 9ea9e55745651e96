// The shop: the amounts of the buy page, committing a purchase, sharing the bought vehicle's
// picture, the 30-unit rule of a finished stand, and the price tag's lettering.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Browser.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Picture.h"
#include "engine/platform/Settings.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/garage/PriceTag.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/ShopVehicleBuyPanel.h"
#include "game/garage/ShopVehiclePanel.h"
#include "game/garage/ShopVehiclePurchesedPanel.h"
#include "game/garage/ShopVehicleTransactionPanel.h"
#include "game/garage/SignText.h"
#include "tests/game/garage/GarageWorld.h"

namespace kal::test {
namespace {

// Checks the shop from its arithmetic up to a whole purchase. The first tests hand plain values to
// static functions and need no world; the later ones build a GarageWorld and let a real stand run
// for some frames. In the ShopStand tests one press of button 8 opens the panel and a second one
// buys, after which the last page can share the picture or exit. Money goes into Database::data
// before the buying press, and the page is read only after the wait that follows it. The browser
// opener and the settings are shared by the whole process, so TearDown puts them back.
TEST(ShopAmounts, SinglePrecisionTaxAndATotalCutToAWholeAmount) {
    struct Case {
        int price;
        float taxes;
        const char *priceText, *percent, *tax, *total;
        int whole;
    };
    // The total is price plus tax with its fraction cut off, not rounded: 7 at 0.125 gives a tax
    // of 0.875 and a sum of 7.875, shown as $7 where rounding would show $8. The tax text keeps
    // its fraction, and only the total carries the "$".
    const Case cases[] = {
        {1000, 0.9f, "1000", "Impostos (90%)", "900", "$1900", 1900},
        {500, 0.9f, "500", "Impostos (90%)", "450", "$950", 950},
        {10000, 0.9f, "10000", "Impostos (90%)", "9000", "$19000", 19000},
        {999, 0.15f, "999", "Impostos (15%)", "149.85", "$1148", 1148},  // the fraction is dropped
        {3, 0.33f, "3", "Impostos (33%)", "0.99", "$3", 3},
        {7, 0.125f, "7", "Impostos (12.5%)", "0.875", "$7", 7},
        {0, 0.9f, "0", "Impostos (90%)", "0", "$0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        const ShopVehicleBuyPanel::Amounts a = ShopVehicleBuyPanel::Work(c.price, c.taxes);
        EXPECT_EQ(a.priceText, c.priceText);
        EXPECT_EQ(a.taxesPercentText, c.percent);
        EXPECT_EQ(a.taxesText, c.tax);
        EXPECT_EQ(a.totalText, c.total);
        EXPECT_EQ(a.total, c.whole);
    }
}

// Commit works on the Data it is given, so a local one is enough. It returns whether the purchase
// went through, and a refusal must leave both the money and the list as they were.
TEST(ShopPurchase, AddsInModelOrderKeepingTiesAndNeverPaysTwice) {
    Data d;
    d.money = 10000;
    // The second value is the model that orders the list. MT3 and X share model 2, so their order
    // shows whether ties are kept.
    d.userMotorbikes = {{"MT3", 2, 3000}, {"X", 2, 1}, {"CR1", 4, 5000}};
    ASSERT_TRUE(ShopVehicleTransactionPanel::Commit(d, {"MT1", 0, 1000}, 1900));
    // Y also has model 2, so it belongs behind MT3 and X but ahead of CR1 with model 4.
    ASSERT_TRUE(ShopVehicleTransactionPanel::Commit(d, {"Y", 2, 1}, 1));
    EXPECT_EQ(d.money, 10000 - 1900 - 1);
    std::vector<std::string> names;
    for (const auto& m : d.userMotorbikes) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MT1", "MT3", "X", "Y", "CR1"})) << "stable by model";
    // The 8099 left would pay 1900 again, so this refusal comes from owning MT1 and not from a
    // lack of money.
    EXPECT_FALSE(ShopVehicleTransactionPanel::Commit(d, {"MT1", 0, 1000}, 1900)) << "owned already";
    EXPECT_EQ(d.money, 8099);
    EXPECT_EQ(d.userMotorbikes.size(), 5u);
}

TEST(ShopPriceTag, NameAndPriceLetteredOnTheSign) {
    EXPECT_EQ(PriceTag::TagText({"MT1", 0, 1000}), "MT1\nPreço: 1000");
    const Color paper{1, 1, 1, 1}, ink{0, 0, 0, 1};
    // With no lines to letter, the result is plain paper, the reference for the all-255 check
    // below.
    const std::vector<uint8_t> blank = SignText::Draw({}, 64, 32, ink, paper, true, 0.1f);
    const std::vector<uint8_t> lettered = SignText::Draw({"MT1", "Preço: 1000"}, 64, 32, ink, paper, true, 0.1f);
    // Four bytes per pixel, so 64 x 32 pixels make 8192 bytes.
    ASSERT_EQ(lettered.size(), 64u * 32 * 4);
    int inked = 0;
    // Reads the first channel of each pixel. Ink is 0 and paper 255, so a value below 128 is more
    // ink than paper, and softened letter edges count only when they are dark enough.
    for (size_t i = 0; i < lettered.size(); i += 4) inked += lettered[i] < 128;
    EXPECT_GT(inked, 40) << "letters were drawn";
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](uint8_t v) { return v == 255; }));
    // The margin stays blank: the text fits inside it.
    for (int y = 0; y < 32; ++y)
        for (int x : {0, 63}) EXPECT_EQ(lettered[(y * 64 + x) * 4], 255) << x << "," << y;
}

// The stand is raised by 0.1 and turned by 30 so that a car placed at ground height, or left
// facing the world's axis, would fail.
TEST(ShopCarStand, ShowsTheCarTurnedWithTheStandAtItsHeightWithItsCollidersOff) {
    GarageWorld w;
    GameObject* stand =
        w.h.world.Instantiate(*w.disk.FindTemplate("ShopVehicle5"), {20, 0.1f, -30}, math::Euler(0, 30, 0));
    // The stand makes its vehicle while the world runs, so it is looked up only after these
    // frames.
    w.Step(2);
    const GameObject* car = stand->GetComponent<ShopVehicle>()->currentMotorbikeObj.Get();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->name, "CR1") << "the stock record's plain name";
    EXPECT_TRUE(car->CompareTag("Car"));
    // The vehicle sits 0.698 above the stand's own origin, the same lift GarageWorld::Park gives a
    // parked motorbike.
    EXPECT_NEAR(glm::distance(car->transform.Position(), Vec3(20, 0.1f + 0.698f, -30)), 0, 1e-4f);
    EXPECT_LT(math::Angle(car->transform.Forward(), stand->transform.Forward()), 0.01f);
    // A vehicle on show keeps its boxes off; they come on once it is bought, as the finished-stand
    // test checks.
    for (BoxCollider* box : car->GetComponents<BoxCollider>()) EXPECT_FALSE(box->Enabled());
}

// A stand with its purchase panel, as the world loader and the stand make them.
class ShopStand : public ::testing::Test {
protected:
    // The player is put 1.7 units from the stand along Z, and three frames pass so that the
    // stand's trigger can notice it. Without that, button 8 would have no stand to act on.
    void SetUp() override {
        stand = w.h.world.Instantiate(*w.disk.FindTemplate("ShopVehicle1"), {0, 0.1f, -30}, math::Identity());
        stand->name = "ShopVehicle1";
        w.SpawnPlayer({0, 1, -28.3f});
        w.Step(3);
        shop = stand->GetComponent<ShopVehicle>();
    }
    void TearDown() override {
        // A test's opener captures a vector local to that test, which is already destroyed here,
        // so it must not stay installed.
        Browser::SetOpener(nullptr);
        Settings::Current() = Settings{};
    }
    // Needs the player inside the trigger. The panel is looked up below the "SystemManager" root,
    // and the result is null when none opened, so callers assert it before use.
    ShopVehiclePanel* OpenPanel() {
        w.PressButton8();
        w.h.Advance(0.15);
        Transform* t = w.systemManager->transform.Find("ShopVehiclePanel");
        return t ? t->gameObject->GetComponent<ShopVehiclePanel>() : nullptr;
    }
    // Expects the open panel and enough money. The 2.1 seconds cover the wait between the purchase
    // and the last page.
    ShopVehiclePurchesedPanel* BuyAndWait(ShopVehiclePanel* panel) {
        w.PressButton8();
        w.h.Advance(2.1);
        return panel->purchasedPanel.Get();
    }

    // GoogleTest builds a new fixture for each test, and this constructor resets Database::data,
    // so money and vehicles from one test do not reach the next.
    GarageWorld w;
    GameObject* stand = nullptr;
    ShopVehicle* shop = nullptr;
};

TEST_F(ShopStand, SharingSavesTheGamesOwnPictureAndOpensThatFileOrTheConfiguredAddress) {
    TempDir data;
    // Sharing writes a file, so the data directory has to point at the temporary one before Share
    // is called.
    DataDir::Set(data.Str());
    std::vector<std::string> opened;
    Browser::SetOpener([&](const std::string& u) { opened.push_back(u); });
    Database::data.money = 5000;
    ASSERT_TRUE(shop->trigger);
    ShopVehiclePanel* panel = OpenPanel();
    ASSERT_TRUE(panel);
    ShopVehiclePurchesedPanel* page = BuyAndWait(panel);
    ASSERT_TRUE(page && page->gameObject->ActiveSelf());
    ASSERT_TRUE(page->image->sprite);

    // No address configured: the picture goes into the data directory and that file opens.
    page->Share();
    const std::string saved = data.Str() + "/MT0001.png";
    ASSERT_EQ(opened, (std::vector<std::string>{Browser::FileAddress(saved)}));
    std::string error;
    const auto bytes = FileIo::ReadAll(saved, error);
    ASSERT_TRUE(bytes) << error;
    Picture picture;
    ASSERT_TRUE(DecodePicture(*bytes, picture, error)) << error;
    // Decoding the file and comparing its width with the sprite on the page ties the saved picture
    // to the one shown.
    EXPECT_EQ(picture.width, page->image->sprite->Width());

    // A configured address opens in the browser instead.
    Settings::Current().vehiclePictureUrls[0] = "https://pictures.example.org/MT0001.jpg";
    page->Share();
    EXPECT_EQ(opened.back(), "https://pictures.example.org/MT0001.jpg");

    // Stock index 6 has no share picture: nothing opens.
    opened.clear();
    // Written straight into the page, which spares a second purchase.
    page->vehiclePurchased = 6;
    page->Share();
    EXPECT_TRUE(opened.empty());
    // One entry after three calls to Share: neither the configured address nor index 6 wrote a
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.Path()), {}), 1) << "only MT0001.png";
}

TEST_F(ShopStand, HoldingButtonEightIntoTheLastPageSharesOnlyWhenReleasedThere) {
    TempDir data;
    DataDir::Set(data.Str());
    std::vector<std::string> opened;
    Browser::SetOpener([&](const std::string& u) { opened.push_back(u); });
    Database::data.money = 1900;
    ShopVehiclePanel* panel = OpenPanel();
    ASSERT_TRUE(panel);
    // Button 8 is written by hand because the press must outlast the purchase and still be held
    // when the last page appears.
    w.input->button8Down = w.input->button8Stay = true;
    w.Step();
    // The down flag belongs to a single frame, while the stay flag goes on through the wait.
    w.input->button8Down = false;
    w.h.Advance(2.1);
    ASSERT_TRUE(panel->purchasedPanel->gameObject->ActiveSelf());
    EXPECT_TRUE(opened.empty()) << "still held";
    w.input->button8Stay = false;
    w.input->button8Up = true;
    w.Step();
    w.input->button8Up = false;
    EXPECT_EQ(opened.size(), 1u) << "released on the page: shared";
}

TEST_F(ShopStand, AFinishedStandWaitsUntilThePlayerIsMoreThanThirtyUnitsAway) {
    // This reference tests false once its object is destroyed, whereas the plain pointer in the
    // fixture would still look valid.
    Ref<GameObject> standRef = stand;
    Database::data.money = 1900;
    ShopVehiclePanel* panel = OpenPanel();
    ASSERT_TRUE(panel);
    BuyAndWait(panel)->Exit();
    w.Step();
    EXPECT_TRUE(shop->finish);
    Ref<GameObject> shown = shop->currentMotorbikeObj.Get();
    int enabled = 0;
    for (BoxCollider* box : shown->GetComponents<BoxCollider>()) enabled += box->Enabled();
    EXPECT_EQ(enabled, 2) << "the bought vehicle can be mounted";

    w.playerObject->transform.SetPosition(stand->transform.Position() + Vec3(18, 0, 24));  // exactly 30
    w.Step(3);
    EXPECT_TRUE(standRef);
    // The square root of 18² + 24.02² is about 30.016, just past the limit.
    w.playerObject->transform.SetPosition(stand->transform.Position() + Vec3(18, 0, 24.02f));
    w.Step(2);
    EXPECT_FALSE(standRef) << "the stand removed itself";
    EXPECT_FALSE(shown) << "the vehicle on the spot went to the garage";
    EXPECT_TRUE(GameObject::Find("ShopVehicleDeliveredPanel")) << "with a notice";
}

}  // namespace
}  // namespace kal::test
