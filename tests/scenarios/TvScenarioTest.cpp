// The television and the billboards in the real game, played the way a player does: on a fresh
// machine with no network the billboards turn through the posters shipped with the game; the
// player walks to the kiosk, presses "f", watches the game's own advert to its end and sees the
// reward and the money grow; then a skipped advert, no signal and the block. (The pictures of the
// kiosk and its messages are taken in BillboardScreenshotTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/MeshRenderer.h"
#include "game/world/Outdoor.h"
#include "game/world/Tv.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {
namespace {

class TvScenario : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        Outdoor::outdoorDatabase = {};
        ShellScenario::TearDown();
    }

    // Starts a returning player's game (terms accepted, welcome seen) and loads the world.
    void Play() {
        WriteSave([](Data& d) {
            d.setup = true;
            d.wellcomePanel = true;
            d.money = 120;
        });
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
    }

    void Key(const char* key, bool on) {
        bool& held = keys_[key];
        if (held == on) return;
        held = on;
        if (on) InputInject::KeyDown(key);
        else InputInject::KeyUp(key);
    }
    // Walks the player on foot to `target`, turning with the arrow keys.
    bool WalkTo(const Vec3& target, float within, double maxSeconds) {
        const bool ok = game->StepUntil(
            [&] {
                GameObject* p = GameObject::Find("Player");
                if (!p) return true;
                const Vec3 d(target.x - p->transform.Position().x, 0, target.z - p->transform.Position().z);
                if (glm::length(d) < within) return true;
                const Vec3 f = p->transform.Forward();
                const float err =
                    math::DeltaAngle(std::atan2(f.x, f.z) * math::kRad2Deg, std::atan2(d.x, d.z) * math::kRad2Deg);
                Key("right", err > 4);
                Key("left", err < -4);
                Key("w", std::abs(err) < 25);
                return false;
            },
            maxSeconds);
        for (auto& [k, held] : keys_)
            if (held) InputInject::KeyUp(k), held = false;
        return ok;
    }
    // Turns on the spot until the player faces `yaw` (degrees).
    void TurnTo(float yaw) {
        game->StepUntil(
            [&] {
                const Vec3 f = GameObject::Find("Player")->transform.Forward();
                const float err = math::DeltaAngle(std::atan2(f.x, f.z) * math::kRad2Deg, yaw);
                Key("right", err > 2);
                Key("left", err < -2);
                return std::abs(err) <= 2;
            },
            5);
        Key("right", false);
        Key("left", false);
    }
    void TapKey(const char* key) {
        Press(key);
        Release(key);
    }

    std::string Message() const { return TextAt("SystemManager/AdsRewardPanel/Panel/Text"); }
    std::string FaceOne() const {
        GameObject* outdoor = GameObject::Find("Outdoor");
        Transform* prism = outdoor ? outdoor->transform.Find("Placa1_160/Lamina1") : nullptr;
        if (!prism) return "<no billboard>";
        for (Material* m : prism->gameObject->GetComponent<MeshRenderer>()->GetMaterials())
            if (m->name == "Outdoor1 (Instance)") return m->mainTexture ? m->mainTexture->name : "";
        return "<no face 1>";
    }

    std::map<const char*, bool> keys_;
};

// A fresh machine, no network: the default settings name the catalogue shipped with the game, so
// the billboards turn through its posters, and the cache keeps them.
TEST_F(TvScenario, OfflineOnTheFirstStartTheBillboardsTurnThroughTheShippedPosters) {
    Play();
    GameObject* outdoor = GameObject::Find("Outdoor");
    ASSERT_TRUE(outdoor) << "the loader places the billboards";
    Outdoor* o = outdoor->GetComponent<Outdoor>();
    ASSERT_TRUE(o) << "a catalogue was found: the component did not remove itself";
    ASSERT_TRUE(game->StepUntilReal([&] { return FaceOne() == "LojaDeMotosECarros.png"; }));
    EXPECT_TRUE(o->Turning());
    std::ifstream shipped(Assets::DefaultDir() + "/billboards/OutdoorDatabase");
    const std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Outdoor::outdoorDatabase, OutdoorDatabase::FromJson(text)) << "the catalogue shipped with the game";
    EXPECT_GE(Outdoor::outdoorDatabase.images.size(), 10u);
    game->Advance(14.5);
    EXPECT_EQ(o->currentRotate, 1) << "the first turn has brought the first poster into view";
    const auto cache = std::filesystem::path(dataDir->Str()) / "Cache";
    EXPECT_TRUE(std::filesystem::exists(cache / "OutdoorDatabase"));
    EXPECT_TRUE(std::filesystem::exists(cache / "LojaDeMotosECarros.png"));
    // The next poster is fetched and cached off the frame thread.
    EXPECT_TRUE(game->StepUntilReal([&] { return std::filesystem::exists(cache / "MT1.png"); }));
}

TEST_F(TvScenario, WatchTheHouseAdvertToTheEndAndTheMoneyGrows) {
    Play();
    Tv* tv = GameObject::Find("Tv") ? GameObject::Find("Tv")->GetComponent<Tv>() : nullptr;
    ASSERT_TRUE(tv) << "the loader places the television";
    SelectKeyboard();

    // Before the counter, facing the screen.
    ASSERT_TRUE(WalkTo({45.3f, 0, 23.0f}, 0.35f, 15)) << "walked to the kiosk";
    TurnTo(-90);
    game->Step(5);
    EXPECT_TRUE(tv->trigger) << "in front of the counter";

    TapKey("f");
    ASSERT_TRUE(GameObject::Find("HouseAdvert")) << "the game's own advert plays";
    EXPECT_EQ(Time::timeScale, 0);
    game->Advance(7);
    EXPECT_EQ(Message(), "<no text at SystemManager/AdsRewardPanel/Panel/Text>") << "nothing paid yet";
    game->Advance(8.2);
    EXPECT_FALSE(GameObject::Find("HouseAdvert"));
    const std::string reward = Message();
    ASSERT_EQ(reward.rfind("RECOMPENSA: $", 0), 0u) << reward;
    const int paid = std::stoi(reward.substr(13));
    EXPECT_TRUE(paid == 10 || paid == 20 || paid == 30 || paid == 40 || paid == 50) << paid;
    EXPECT_EQ(Database::data.money, 120 + paid);
    EXPECT_EQ(ReadSave()->money, 120 + paid) << "saved";
    EXPECT_EQ(Database::data.count, 1);

    // The pause panel shows the money grown.
    game->Advance(3.2);
    Press("escape");
    game->Advance(0.2);
    Release("escape");
    game->Advance(0.3);
    EXPECT_EQ(TextAt("SystemManager/ProfilePanel/Panel/Panel/Panel/Money/Panel (1)/Text (1)"),
              std::to_string(120 + paid));
    Press("escape");
    game->Advance(0.2);
    Release("escape");
    game->Advance(1.2);

    // Closed early: nothing paid.
    TapKey("f");
    ASSERT_TRUE(GameObject::Find("HouseAdvert"));
    game->Advance(2);
    TapKey("e");  // button 1 closes the advert
    game->Step(2);
    EXPECT_FALSE(GameObject::Find("HouseAdvert"));
    EXPECT_EQ(Message(), "É necessário assistir vídeo completo para ganhar recompensa!");
    EXPECT_EQ(Database::data.money, 120 + paid);
    game->Advance(3.2);

    // No advert to show: no signal.
    Adverts::House().Initialize("12-34", false);
    TapKey("f");
    EXPECT_EQ(Message(), "Sem sinal...");
    game->Advance(3.2);

    // Blocked after a row of five: the set tells the player to wait for the break.
    Adverts::House().Initialize("1234567", false);
    Database::data.block = Tv::DateToString(Clock::Now());
    TapKey("f");
    EXPECT_EQ(Message(), "Ainda não está no intervalo comercial!");
    EXPECT_FALSE(GameObject::Find("HouseAdvert"));
    EXPECT_EQ(Database::data.money, 120 + paid);
}

}  // namespace
}  // namespace kal::test
