// The game's own video advert through the "Ads" service: watched to the end it reports
// Finished, closed early Skipped, removed before its end Failed, and with the service not
// initialised nothing is ready.
#include "ShellFixture.h"
#include "engine/ui/Slider.h"
#include "game/shell/Ads.h"

namespace kal::test {
namespace {

class AdviewReceiver : public Component {
    KAL_COMPONENT(AdviewReceiver)
    std::vector<std::string> results;
    void VideoCallback(const std::string& r) { results.push_back(r); }
    static void Describe(TypeBuilder<AdviewReceiver>& t) { t.Method("VideoCallback", &AdviewReceiver::VideoCallback); }
};

TEST_F(ShellScenario, HouseAdvertReportsHowItEnded) {
    RegisterComponent<AdviewReceiver>();
    BootToMenu();
    Ads* ads = GameObject::Find("Ads")->GetComponent<Ads>();
    GameObject* tv = game->world().CreateObject("Tv");
    DontDestroyOnLoad(tv);
    auto* rx = tv->AddComponent<AdviewReceiver>();
    ASSERT_TRUE(ads->IsReady(ads->rewardedVideo));

    ads->ShowVideo(ads->rewardedVideo, tv, "VideoCallback");
    game->Step();
    ASSERT_TRUE(GameObject::Find("HouseAdvert"));
    EXPECT_EQ(Time::timeScale, 0) << "the game waits while the advert plays";
    EXPECT_EQ(TextAt("HouseAdvert/Screen/Countdown"), "Recompensa em 15 s");
    EXPECT_EQ(Shown("HouseAdvert/Screen/TestBadge"), Adverts::Current().TestMode());
    EXPECT_FALSE(ads->IsReady(ads->rewardedVideo)) << "one advert at a time";
    game->Advance(5);
    EXPECT_EQ(TextAt("HouseAdvert/Screen/Countdown"), "Recompensa em 10 s");
    EXPECT_NEAR(At("HouseAdvert/Screen/Progress")->GetComponent<Slider>()->value, 5.0f / 15, 0.02f)
        << "a third watched";
    EXPECT_TRUE(rx->results.empty());
    game->Advance(10.1);
    EXPECT_EQ(rx->results, std::vector<std::string>{"Finished"});
    EXPECT_FALSE(GameObject::Find("HouseAdvert"));
    EXPECT_EQ(Time::timeScale, 1);

    ads->ShowVideo(ads->rewardedVideo, tv, "VideoCallback");
    game->Advance(3);
    Tap("HouseAdvert/Screen/Close");
    EXPECT_EQ(rx->results.back(), "Skipped");
    EXPECT_FALSE(GameObject::Find("HouseAdvert"));
    EXPECT_EQ(Time::timeScale, 1);

    ads->ShowVideo(ads->rewardedVideo, tv, "VideoCallback");
    game->Step();
    Destroy(GameObject::Find("HouseAdvert"));
    game->Step();
    EXPECT_EQ(rx->results.back(), "Failed");
    EXPECT_EQ(Time::timeScale, 1);

    // A service that could not start (a malformed identifier) has nothing ready.
    Adverts::House().Initialize("12-34", false);
    ads->ShowVideo(ads->rewardedVideo, tv, "VideoCallback");
    EXPECT_EQ(rx->results.back(), "NotReady");
    EXPECT_EQ(rx->results.size(), 4u);
}

}  // namespace
}  // namespace kal::test
