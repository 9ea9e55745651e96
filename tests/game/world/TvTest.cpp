// The television over a scripted advertising service and an injected clock: first use, the
// reward saved and shown, the row of five and the 10-minute block (to the second), a gap that
// starts a new row, the clock set back, skipped, failed and missing adverts, the touch-control
// messages and the trigger, and the time texts.
#include "game/world/Tv.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/save/SaveFile.h"
#include "game/shell/Ads.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Records the touch-control messages in the order they arrive, so a test can compare the whole
// sequence or count one kind. SaveButton8 keeps its argument in the entry, as in "SaveButton8 Tv".
class TouchMessages : public Component {
    KAL_COMPONENT(TouchMessages)
    std::vector<std::string> got;
    void Note(const std::string& m) { got.push_back(m); }
    void ShowAll() { Note("ShowAll"); }
    void HideAll() { Note("HideAll"); }
    void ShowButton8() { Note("ShowButton8"); }
    void BlinkButton8() { Note("BlinkButton8"); }
    void HideButton8() { Note("HideButton8"); }
    void SaveButton8(const std::string& kind) { Note("SaveButton8 " + kind); }
    // The names given here are the ones a message is matched by, so each must equal the text the
    // sender uses; a handler missing from this list would leave no entry in got.
    static void Describe(TypeBuilder<TouchMessages>& t) {
        t.Method("ShowAll", &TouchMessages::ShowAll)
            .Method("HideAll", &TouchMessages::HideAll)
            .Method("ShowButton8", &TouchMessages::ShowButton8)
            .Method("BlinkButton8", &TouchMessages::BlinkButton8)
            .Method("HideButton8", &TouchMessages::HideButton8)
            .Method("SaveButton8", &TouchMessages::SaveButton8);
    }
};

// All times fall within one hour of 20 May 2026: At(3, 7) is 14:03:07. Tests that need another day
// build a LocalTime themselves.
LocalTime At(int minute, int second = 0) { return LocalTime{2026, 5, 20, 14, minute, second}; }

class Television : public ::testing::Test {
protected:
    // Global state is set before the world exists: the component types, the advert service, the
    // clock, the random source and the save folder must be in place when the objects are created
    // and take their first step.
    void SetUp() override {
        log::SetQuiet(true);
        RegisterAllComponents();
        RegisterComponent<TouchMessages>();
        Constants::Reset();
        Adverts::Use(&service);
        service.SetReady("rewardedVideo", true);
        // The lambda reads the member on each call, so a test moves time just by assigning now.
        // The random source below follows unit in the same way.
        Clock::SetSource([this] { return now; });
        Random::SetSource([this] { return unit; });
        DataDir::Set(dir.Str());
        // Database keeps its data in statics, which outlive a test. Without this reset, money,
        // count and block times from the previous test would carry over.
        Database::firstLoad = false;
        Database::data = Data{};
        h = std::make_unique<test::Harness>(Assets::DefaultDir());
        h->world.CreateObject("Database")->AddComponent<Database>();
        // The message panel is attached under this object, which the first-use test checks.
        h->world.CreateObject("SystemManager");
        input = h->world.CreateObject("InputManager")->AddComponent<InputManager>();
        // The component is switched off because Press writes button8Down by hand, for exactly one
        // step.
        input->SetEnabled(false);
        touch = h->world.CreateObject("Touch")->AddComponent<TouchMessages>();
        h->world.CreateObject("Ads")->AddComponent<Ads>();
        tv = h->world.Instantiate(*h->assets.FindTemplate("Tv"), {53, 0, 18}, math::Euler(0, -90, 0))
                 ->GetComponent<Tv>();
        h->Step();
        // Puts the player within reach without any collider, since button 8 counts only while
        // trigger is set. Tests of the trigger itself clear it first.
        tv->trigger = true;
    }
    // The service, clock and random source all point into this fixture, so they are detached
    // before it goes; otherwise the next user would call into a dead object. The world is emptied
    // first, while they still work.
    void TearDown() override {
        h->world.DestroyAll();
        Adverts::Use(nullptr);
        Clock::SetSource({});
        Random::SetSource({});
        log::SetQuiet(false);
    }

    // Presses button 8 for one frame.
    void Press() {
        input->button8Down = true;
        h->Step();
        input->button8Down = false;
    }
    // Watches an advert to its end at `when`: the press and the service's answer.
    void Watch(const LocalTime& when, AdvertResult result = AdvertResult::Finished) {
        // Time and result are set before the press because the scripted service answers within
        // that same step, unless finishAtOnce is off.
        now = when;
        service.nextResult = result;
        Press();
    }
    std::string Message() const {
        GameObject* panel = GameObject::Find("AdsRewardPanel");
        if (!panel) return "<none>";
        return panel->transform.Find("Panel/Text")->gameObject->GetComponent<Text>()->text;
    }
    // Reads the save file afresh rather than the data in memory. An unreadable file gives a
    // default Data, whose zero money and first-time texts fail the callers' checks.
    Data OnDisk() const {
        std::string error;
        auto bytes = FileIo::ReadAll((dir.Path() / "Dados.qz").string(), error);
        return bytes ? SaveFile::Read(*bytes) : Data{};
    }
    Data& data() { return Database::data; }

    // Members are destroyed in reverse order, so the folder, service, time and random value,
    // declared before the harness, outlive the world that uses them.
    test::TempDir dir;
    ScriptedAdverts service;
    LocalTime now = At(0);
    double unit = 0.5;  // the random source: 0.5 picks the middle reward, 30
    std::unique_ptr<test::Harness> h;
    InputManager* input = nullptr;
    TouchMessages* touch = nullptr;
    Tv* tv = nullptr;
};

TEST_F(Television, FirstUsePaysTheRewardSavedBeforeItShows) {
    EXPECT_EQ(data().lastAdsTime, "1:1:1:0:0:0");
    EXPECT_EQ(data().block, "1:1:1:0:0:0");
    Watch(At(3, 7));
    EXPECT_EQ(service.shown, std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(data().money, 30);
    EXPECT_EQ(Message(), "RECOMPENSA: $30");
    EXPECT_EQ(data().count, 1);
    EXPECT_EQ(data().lastAdsTime, "2026:5:20:14:3:7");
    const Data saved = OnDisk();
    EXPECT_EQ(saved.money, 30);
    EXPECT_EQ(saved.lastAdsTime, "2026:5:20:14:3:7");
    EXPECT_EQ(saved.count, 1);

    // The panel wears the darker theme colour and goes after 3 seconds.
    GameObject* panel = GameObject::Find("AdsRewardPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->transform.Parent(), &GameObject::Find("SystemManager")->transform);
    EXPECT_EQ(panel->transform.Find("Panel")->gameObject->GetComponent<Image>()->color, Constants::C1());
    // 2.9 s and then 3.1 s in total bracket the three seconds, so the check does not hang on the
    // exact frame in which the panel goes.
    h->Advance(2.9);
    EXPECT_TRUE(GameObject::Find("AdsRewardPanel"));
    h->Advance(0.2);
    EXPECT_FALSE(GameObject::Find("AdsRewardPanel"));
}

TEST_F(Television, TheRewardIsOneOfTheFiveAmounts) {
    const struct {
        double unit;
        int reward;
    } cases[] = {{0.0, 10}, {0.19, 10}, {0.2, 20}, {0.5, 30}, {0.79, 40}, {0.8, 50}, {0.999, 50}};
    int money = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        unit = cases[i].unit;
        Watch(At(static_cast<int>(i) * 10));  // ten minutes apart: never blocked
        // The saved money is the running total, while the message names only the latest reward.
        money += cases[i].reward;
        EXPECT_EQ(data().money, money) << cases[i].unit;
        EXPECT_EQ(Message(), "RECOMPENSA: $" + std::to_string(cases[i].reward));
    }
}

// Five adverts 4 minutes apart make a row; the fifth blocks for 10 minutes from its own time,
// to the second, and the next advert starts a new row.
TEST_F(Television, FiveInARowBlockForTenMinutes) {
    // Adverts at 14:00, 14:04, 14:08, 14:12 and 14:16: each gap stays within five minutes, so the
    // count reaches 5 and the block takes the time of the last one.
    for (int i = 0; i < 5; ++i) Watch(At(i * 4));
    EXPECT_EQ(data().count, 5);
    EXPECT_EQ(data().block, "2026:5:20:14:16:0");
    EXPECT_EQ(OnDisk().block, "2026:5:20:14:16:0");
    EXPECT_EQ(data().money, 150);

    // One second after the block begins, somewhere in the middle, and one second before it ends at
    // 14:26:00.
    for (const LocalTime& t : {At(16, 1), At(20), At(25, 59)}) {
        now = t;
        Press();
        EXPECT_EQ(Message(), "Ainda não está no intervalo comercial!");
    }
    EXPECT_EQ(service.shown.size(), 5u) << "no advert while blocked";
    EXPECT_EQ(data().money, 150);

    Watch(At(26));  // exactly 10 minutes after the block: open again
    EXPECT_EQ(service.shown.size(), 6u);
    EXPECT_EQ(data().count, 1) << "a new row";
    EXPECT_EQ(data().money, 180);
}

TEST_F(Television, AGapOfMoreThanFiveMinutesStartsANewRow) {
    Watch(At(0));
    Watch(At(5));  // exactly 5 minutes: still in a row
    EXPECT_EQ(data().count, 2);
    // 14:10:01 is five minutes and one second after the last advert, just over the limit, so this
    // one counts as the first of a new row. The three that follow bring it to 4.
    Watch(At(10, 1));
    EXPECT_EQ(data().count, 1);
    Watch(At(13));
    Watch(At(16));
    Watch(At(19));
    EXPECT_EQ(data().count, 4);
    EXPECT_EQ(data().block, "1:1:1:0:0:0") << "four in a row block nothing";
}

// A clock set back before the block keeps the television shut until it is 10 minutes past the
// block again, as the rule reads.
TEST_F(Television, AClockSetBackKeepsTheBlock) {
    // Adverts from 14:30 to 14:34, so the block dates from 14:34 and ends at 14:44.
    for (int i = 0; i < 5; ++i) Watch(At(30 + i));
    ASSERT_EQ(data().block, "2026:5:20:14:34:0");
    // The first two times lie before the block, the second on the day before; the last is one
    // second short of its end.
    for (const LocalTime& t : {At(0), LocalTime{2026, 5, 19, 23, 0, 0}, At(43, 59)}) {
        now = t;
        Press();
        EXPECT_EQ(Message(), "Ainda não está no intervalo comercial!");
    }
    Watch(At(44));
    EXPECT_EQ(Message(), "RECOMPENSA: $30");
}

TEST_F(Television, SkippedFailedAndMissingAdvertsPayNothing) {
    Watch(At(0));
    // Taken after one paid advert, so the count is 1 and the time is 14:00. An unpaid advert at
    // 14:02 that was counted by mistake would show in either.
    const Data before = data();
    const struct {
        bool ready;
        AdvertResult result;
        const char* message;
    } cases[] = {
        {true, AdvertResult::Skipped, "É necessário assistir vídeo completo para ganhar recompensa!"},
        {true, AdvertResult::Failed, "Sem sinal..."},
        {false, AdvertResult::Finished, "Sem sinal..."},  // not ready: "NotReady"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The last case pairs a service that is not ready with a Finished result, so readiness
        // alone must decide that nothing is paid.
        service.SetReady("rewardedVideo", c.ready);
        Watch(At(2), c.result);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(data().money, before.money);
        EXPECT_EQ(data().count, before.count);
        EXPECT_EQ(data().lastAdsTime, before.lastAdsTime);
    }
    // No advert wrapper at all: the same as no signal.
    h->world.Destroy(GameObject::Find("Ads"));
    h->Step();
    Watch(At(3));
    EXPECT_EQ(Message(), "Sem sinal...");
    EXPECT_EQ(data().money, before.money);
}

TEST_F(Television, TheTouchControlsHideWhileAMessageShows) {
    Watch(At(0));
    EXPECT_EQ(touch->got, (std::vector<std::string>{"HideAll", "SaveButton8 Tv"}));
    h->Advance(1.5);
    now = At(1);
    service.nextResult = AdvertResult::Skipped;
    Press();  // a second message: the controls come back 3 s after it, not after the first
    // Now about 3.5 s after the first message but only 2 s after the second, so a timer still
    // running from the first would already have sent ShowAll.
    h->Advance(2);
    EXPECT_EQ(std::count(touch->got.begin(), touch->got.end(), "ShowAll"), 0);
    h->Advance(1.1);
    EXPECT_EQ(std::count(touch->got.begin(), touch->got.end(), "ShowAll"), 1);
    EXPECT_EQ(touch->got.back(), "ShowAll");
}

TEST_F(Television, ButtonEightWaitsForTheAdvertOnScreen) {
    // Leaves the advert on screen until Finish is called, so the second and third presses arrive
    // while it is still playing.
    service.finishAtOnce = false;
    Press();
    Press();
    Press();
    EXPECT_EQ(service.shown.size(), 1u) << "one advert at a time";
    EXPECT_EQ(Message(), "<none>");
    service.Finish(AdvertResult::Finished);
    // No step runs between Finish and this check: the reward is paid and shown from within the
    // service's answer.
    EXPECT_EQ(Message(), "RECOMPENSA: $30");
    tv->trigger = false;
    Press();
    EXPECT_EQ(service.shown.size(), 1u) << "button 8 counts only within the trigger";
}

TEST_F(Television, TheTriggerOffersButtonEightToThePlayerOnly) {
    GameObject* player = h->world.CreateObject("Player");
    auto* body = player->AddComponent<BoxCollider>();
    GameObject* car = h->world.CreateObject("Car");
    auto* other = car->AddComponent<BoxCollider>();
    tv->trigger = false;
    tv->OnTriggerEnter(other);
    EXPECT_FALSE(tv->trigger);
    EXPECT_TRUE(touch->got.empty());

    // A count of zero or more offers the plain button and -1 the blinking one, unless "Tv" is
    // already in the learnt list; then nothing is offered, though the trigger still turns on.
    const struct {
        float count;
        std::vector<std::string> learnt;
        const char* offer;
    } cases[] = {{0, {}, "ShowButton8"}, {0.4f, {}, "ShowButton8"}, {-1, {}, "BlinkButton8"}, {-1, {"Tv"}, nullptr}};
    for (const auto& c : cases) {
        touch->got.clear();
        data().showButton8Count = c.count;
        data().showButton8List = c.learnt;
        tv->OnTriggerEnter(body);
        EXPECT_TRUE(tv->trigger);
        const std::vector<std::string> want = c.offer ? std::vector<std::string>{c.offer} : std::vector<std::string>{};
        EXPECT_EQ(touch->got, want) << c.count;
        tv->OnTriggerExit(body);
        EXPECT_FALSE(tv->trigger);
        // Leaving sends HideButton8 in every case, even when entering offered nothing.
        EXPECT_EQ(touch->got.back(), "HideButton8");
    }
}

// Writing puts no leading zeros, while reading accepts them, so "03" and "3" give the same month.
// "1:1:1:0:0:0" is the text of a default LocalTime.
TEST(TvTimeText, ReadsAndWritesSixNumbers) {
    EXPECT_EQ(Tv::DateToString({2024, 3, 7, 9, 5, 0}), "2024:3:7:9:5:0");
    EXPECT_EQ(Tv::StringToDate("2024:3:7:9:5:0"), (LocalTime{2024, 3, 7, 9, 5, 0}));
    EXPECT_EQ(Tv::StringToDate("2024:03:07:09:05:00"), (LocalTime{2024, 3, 7, 9, 5, 0}));
    EXPECT_EQ(Tv::StringToDate("1:1:1:0:0:0"), LocalTime{});
    // Damaged texts read as the first time: the television opens rather than stays shut.
    for (const char* bad : {"", "2024:3:7:9:5", "2024:3:7:9:5:0:1", "2024:13:7:9:5:0", "a:b:c:d:e:f", "2024:3:7:9:5:x",
                            "99999999999:1:1:0:0:0", "2024:3:7:25:0:0", ":::::"})
        EXPECT_EQ(Tv::StringToDate(bad), LocalTime{}) << bad;
    // Ten minutes to the second is already open and 9:59 is not. Unreadable text counts as the
    // first time, long past, and so is open.
    EXPECT_TRUE(Tv::IsOpen("2026:5:20:14:0:0", At(10)));
    EXPECT_FALSE(Tv::IsOpen("2026:5:20:14:0:0", At(9, 59)));
    EXPECT_TRUE(Tv::IsOpen("garbage", At(0)));
}

}  // namespace
}  // namespace kal
