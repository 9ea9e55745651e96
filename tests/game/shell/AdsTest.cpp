// The advert wrapper over a scripted advertising service: the four result texts reach the
// callback target, which stays stored and is replaced by each ShowVideo.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/Settings.h"
#include "game/shell/Ads.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Drives the advert wrapper with a scripted service and records what comes back. A test sets
// readiness and the next result, calls ShowVideo with a target object and a method name, and reads
// the texts this receiver collected. The fixture installs the service before it creates the
// wrapper, which registers itself as a listener there. The last two tests leave the wrapper out
// and check the services directly: the identifier rule, and how house adverts follow their
// presenter.
class AdReceiver : public Component {
    KAL_COMPONENT(AdReceiver)
    std::vector<std::string> results;
    void VideoCallback(const std::string& r) { results.push_back(r); }
    // ShowVideo is given its callback as text, so the name registered here must stay equal to the
    // "VideoCallback" the tests pass.
    static void Describe(TypeBuilder<AdReceiver>& t) { t.Method("VideoCallback", &AdReceiver::VideoCallback); }
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<Ads>();
        RegisterComponent<AdReceiver>();
        Adverts::Use(&service);
        GameObject* go = h.world.CreateObject("Ads");
        ads = go->AddComponent<Ads>();
        tv = h.world.CreateObject("Tv")->AddComponent<AdReceiver>();
        h.Step();
    }
    // The service is a member of the fixture, so it is withdrawn from global use before the
    // fixture is destroyed.
    void TearDown() override { Adverts::Use(nullptr); }
    // Members are destroyed in reverse order, so being declared before the harness lets the
    // service outlive the world and the wrapper listening to it.
    ScriptedAdverts service;
    test::Harness h;
    Ads* ads = nullptr;
    AdReceiver* tv = nullptr;
};

TEST_F(AdsTest, StartsListeningWithTheSettingsIdentifier) {
    EXPECT_EQ(service.ListenerCount(), 1u);
    EXPECT_EQ(service.initializeCalls, 1);
    EXPECT_EQ(service.GameId(), Settings::Current().adsGameId);
    EXPECT_EQ(service.TestMode(), Settings::Current().adsTestMode);
    EXPECT_EQ(ads->rewardedVideo, "rewardedVideo");
    EXPECT_EQ(ads->video, "video");
}

TEST_F(AdsTest, EachOutcomeReachesTheCallbackAsItsText) {
    // The last row scripts Finished but expects "NotReady", which shows that readiness is decided
    // first and the scripted result is then not used.
    const struct {
        bool ready;
        AdvertResult result;
        const char* text;
    } cases[] = {{true, AdvertResult::Finished, "Finished"},
                 {true, AdvertResult::Skipped, "Skipped"},
                 {true, AdvertResult::Failed, "Failed"},
                 {false, AdvertResult::Finished, "NotReady"}};
    for (const auto& c : cases) {
        // All rows share one receiver and one service, so what the previous row left must be
        // cleared or the exact comparisons below would fail.
        tv->results.clear();
        service.shown.clear();
        service.SetReady("rewardedVideo", c.ready);
        service.nextResult = c.result;
        ads->ShowVideo(ads->rewardedVideo, tv->gameObject, "VideoCallback");
        // No step runs between the call and this check: the result arrives within ShowVideo,
        // because finishAtOnce is left as it was.
        EXPECT_EQ(tv->results, std::vector<std::string>{c.text}) << c.text;
        EXPECT_EQ(service.shown.size(), c.ready ? 1u : 0u) << "not ready: nothing is shown";
    }
}

TEST_F(AdsTest, TheLastCallerReceivesEveryLaterResult) {
    AdReceiver* other = h.world.CreateObject("Other")->AddComponent<AdReceiver>();
    service.SetReady("rewardedVideo", true);
    // Keeps the first advert open until Finish is called, which leaves room for a second ShowVideo
    // while it is still showing.
    service.finishAtOnce = false;
    ads->ShowVideo("rewardedVideo", tv->gameObject, "VideoCallback");
    // The new target is stored even though its own request is turned down. It gets "NotReady" at
    // once, and then also the "Finished" of the advert that tv started, while tv gets nothing.
    ads->ShowVideo("rewardedVideo", other->gameObject, "VideoCallback");  // busy: not ready
    service.Finish(AdvertResult::Finished);
    EXPECT_TRUE(tv->results.empty());
    EXPECT_EQ(other->results, (std::vector<std::string>{"NotReady", "Finished"}));

    // No callback target, or one without a message name: results go nowhere, nothing breaks.
    ads->ShowVideo("video", nullptr, "VideoCallback");
    ads->ShowVideo("video", tv->gameObject, "");
    EXPECT_TRUE(tv->results.empty());
}

TEST_F(AdsTest, ASecondWrapperRemovesItselfAndLeavesTheFirstListening) {
    GameObject* second = h.world.CreateObject("Ads");
    second->AddComponent<Ads>();
    h.Step(2);
    EXPECT_EQ(h.world.FindObjectsOfType<Ads>().size(), 1u);
    EXPECT_EQ(service.ListenerCount(), 1u);
    // The count still being 1 shows that the second wrapper went away without initializing the
    // service again.
    EXPECT_EQ(service.initializeCalls, 1);

    h.world.Destroy(ads->gameObject);
    h.Step();
    EXPECT_EQ(service.ListenerCount(), 0u) << "a destroyed wrapper stops listening";
}

TEST(AdvertService, GameIdentifierMustBeSevenDigits) {
    // The wrong identifiers are one digit short, one digit long, seven characters with a letter,
    // and empty, so both the length and the characters are tested.
    const struct {
        const char* id;
        bool valid;
    } cases[] = {{"1234567", true}, {"123456", false}, {"12345678", false}, {"12a4567", false}, {"", false}};
    for (const auto& c : cases) {
        // A new service for each case keeps an earlier successful start from making a bad
        // identifier look accepted.
        ScriptedAdverts s;
        s.Initialize(c.id, false);
        EXPECT_EQ(s.IsInitialized(), c.valid) << c.id;
    }
}

TEST(HouseAdverts, NothingIsReadyWithoutAPresenterAndResultsFollowTheScreen) {
    HouseAdverts house;
    struct Listener : AdvertListener {
        std::vector<AdvertResult> results;
        void OnAdvertFinish(const std::string&, AdvertResult r) override { results.push_back(r); }
    } listener;
    house.AddListener(&listener);
    house.Initialize("1234567", true);
    EXPECT_FALSE(house.IsReady("rewardedVideo"));
    // Showing without a presenter still reports to the listener, as Failed, so a caller waiting
    // for a result is not left without one.
    house.Show("rewardedVideo");
    EXPECT_EQ(listener.results, std::vector<AdvertResult>{AdvertResult::Failed});

    bool canShow = true;
    // The first function answers whether there is an advert to show, and the second shows it and
    // reports success. The first captures canShow by reference, so changing the variable later
    // changes the answer without setting a new presenter.
    house.SetPresenter({[&](const std::string&) { return canShow; }, [&](const std::string&) { return true; }});
    EXPECT_TRUE(house.IsReady("rewardedVideo"));
    house.Show("rewardedVideo");
    EXPECT_FALSE(house.IsReady("rewardedVideo")) << "one advert on screen at a time";
    house.Complete(AdvertResult::Skipped);
    // The first Complete ended the advert, so this one adds no result, and the listener holds just
    // Failed and Skipped.
    house.Complete(AdvertResult::Finished);  // nothing showing any more: ignored
    EXPECT_EQ(listener.results, (std::vector<AdvertResult>{AdvertResult::Failed, AdvertResult::Skipped}));

    // The advert on screen has been completed by now, so only the presenter's answer can make
    // IsReady false here.
    canShow = false;
    EXPECT_FALSE(house.IsReady("rewardedVideo")) << "no advert to show";
}

}  // namespace
}  // namespace kal
