// Sounds of the delivery tours on OpenAL's loopback device, and a minute of play recorded from the
// menu through a walk, a door, a ride and a hand-over, checked as a listener would: nothing
// clipped, no click, every part heard, no part drowning the rest. Set KAL_SOUND_RECORDING to a
// file name to keep the minute as a WAV (sox draws its spectrogram).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/world/CitySounds.h"
#include "tests/scenarios/DeliveryFixture.h"

namespace kal::test {
namespace {

constexpr int kRate = Game::kSoundRecordingRate;

double Rms(const float* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}
double Db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

class SoundDelivery : public DeliveryScenario {
protected:
    void SetUp() override {
        DeliveryScenario::SetUp();
        loopbackAudio = true;
    }
    size_t Mark() const { return game->game().SoundRecording().size(); }
    double RmsSince(size_t mark) const {
        const auto& r = game->game().SoundRecording();
        return mark < r.size() ? Rms(r.data() + mark, r.size() - mark) : 0;
    }
    void QuietCity() {
        if (GameObject* root = GameObject::Find("SystemManager"))
            if (auto* c = root->GetComponent<CitySounds>()) c->dayVolume = c->nightVolume = 0;
    }
    // The rider's engine off too, so that the tour's own sounds stand alone.
    void QuietEngine(Vehicle* b) { b->SetEngineSounds(false); }
};

TEST_F(SoundDelivery, TheHandOverChimesAndTheStatementSoundsPaidOrFailed) {
    StartInTheCity(40);
    QuietCity();
    Vehicle* b = Bike("MT001Delivery");
    ASSERT_TRUE(b);
    Delivery* d = TourOf(b);
    ScriptNextTour(Nearest(Pose(b).Position(), 2));
    GetOn(b);
    ASSERT_EQ(d->deliveries.size(), 2u);
    QuietEngine(b);
    game->Advance(0.5);
    const size_t quiet = Mark();
    game->Advance(0.5);
    ASSERT_LT(RmsSince(quiet), 1e-4) << "the beds and the engine are off";

    // The chime comes as the job is marked done, at the end of the stand-still.
    Vec3 point;
    float distance = 0;
    ASSERT_TRUE(d->NearestPoint(point, distance));
    RideUpTo(b, point);
    QuietEngine(b);
    Press("left shift");
    Release("left shift");
    ASSERT_TRUE(d->waitFinishDelivery);
    ASSERT_TRUE(game->StepUntil(
        [&] { return d->waitFinishDelivery && d->waitFinishDeliveryTime >= d->completeWaitFinishDeliveryTime - 0.05f; },
        d->completeWaitFinishDeliveryTime + 2));
    const size_t chime = Mark();
    game->Advance(0.6);
    EXPECT_GT(RmsSince(chime), 0.01) << "the hand-over chime";

    // The second job runs out of time: the statement sounds the failure.
    ASSERT_TRUE(game->StepUntil([&] { return Counter() == "(1/2)"; }, 4));
    QuietEngine(b);
    ASSERT_TRUE(game->StepUntil([&] { return !d->startDelivery; }, d->deliveryTime + 1));
    const size_t statement = Mark();
    game->Advance(1.0);
    ASSERT_EQ(TextAt("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Text"), "Tarefa não concluída!");
    EXPECT_GT(RmsSince(statement), 0.01) << "the failed tour's sound";
}

TEST_F(SoundDelivery, APaidTourSoundsItsSuccess) {
    StartInTheCity(0);
    QuietCity();
    Vehicle* b = Bike("MT001Delivery");
    Delivery* d = TourOf(b);
    ScriptNextTour(Nearest(Pose(b).Position(), 1));
    GetOn(b);
    ASSERT_EQ(d->deliveries.size(), 1u);
    DeliverCurrentJob(b);
    QuietEngine(b);
    const size_t statement = Mark();
    game->Advance(1.5);
    ASSERT_EQ(TextAt("SystemManager/DeliveryPanel/DeliveryFinish/Panel/Text"), "Tarefa concluída!");
    EXPECT_GT(RmsSince(statement), 0.01);
}

// A minute of play as a player has it: the menu, a walk, a shop door, a ride and a hand-over.
TEST_F(SoundDelivery, AMinuteOfPlayIsCleanAndBalanced) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.wellcomePanel = true;
        d.doorButton = true;
    });
    BootToMenu();
    const size_t menu = Mark();  // the boot screen before it is silent, as it should be
    game->Advance(4);            // the menu over the city
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    game->Advance(1.5);
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Back");
    game->Advance(1.5);
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    SelectKeyboard();

    // A walk along the pavement to a shop door, in and out again.
    std::vector<DoorTrigger*> doors;
    for (GameObject* root : World::Current()->RootObjects())
        for (DoorTrigger* t : root->GetComponentsInChildren<DoorTrigger>()) doors.push_back(t);
    ASSERT_FALSE(doors.empty());
    GameObject* door = doors.front()->gameObject;
    GameObject* player = GameObject::Find("Player");
    const float faceIn = door->transform.EulerAngles().y + 180;
    player->transform.SetPosition(door->transform.Position() + door->transform.Forward() * 9.0f + Vec3(0, 1, 0));
    player->transform.SetEulerAngles(Vec3(0, faceIn, 0));
    game->Step(5);
    InputInject::KeyDown("w");
    game->Advance(3.5);
    InputInject::KeyUp("w");
    game->Advance(1.5);
    player->transform.SetEulerAngles(Vec3(0, faceIn + 180, 0));
    InputInject::KeyDown("left shift");
    InputInject::KeyDown("w");
    game->Advance(3);
    InputInject::KeyUp("w");
    InputInject::KeyUp("left shift");
    game->Advance(4);  // the door swings shut behind

    // To the delivery bike, a ride up the street and a hand-over.
    Vehicle* b = Bike("MT001Delivery");
    Delivery* d = TourOf(b);
    ScriptNextTour(Nearest(Pose(b).Position(), 1));
    GetOn(b);
    InputInject::KeyDown("w");
    game->Advance(5);
    InputInject::KeyUp("w");
    InputInject::KeyDown("s");
    game->Advance(1.5);
    InputInject::KeyUp("s");
    game->Advance(1);
    DeliverCurrentJob(b);
    game->Advance(2.5);
    Press("e");  // stop at the statement: back at the depot
    Release("e");
    const double played = double(Mark()) / kRate;
    if (played < 60) game->Advance(60 - played);

    const std::vector<float>& mix = game->game().SoundRecording();
    ASSERT_GE(mix.size(), size_t(60 * kRate) - kRate);
    if (const char* path = std::getenv("KAL_SOUND_RECORDING")) {
        std::string error;
        EXPECT_TRUE(game->game().WriteSoundRecording(path, error)) << error;
    }
    float peak = 0;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.9f) << "nothing clips";
    // Every second is heard (the city never falls silent), none is harsh.
    double loudest = -200, quietest = 0;
    for (size_t s = menu; s + kRate <= mix.size(); s += kRate) {
        const double db = Db(Rms(mix.data() + s, kRate));
        loudest = std::max(loudest, db);
        quietest = std::min(quietest, db);
    }
    EXPECT_LT(loudest, -12) << "the loudest second";
    EXPECT_GT(quietest, -45) << "the quietest second";
    // A click is a jump between two samples far above what the sounds themselves make.
    float jump = 0;
    for (size_t i = 1; i < mix.size(); ++i) jump = std::max(jump, std::abs(mix[i] - mix[i - 1]));
    EXPECT_LT(jump, 0.25f) << "no click";
    EXPECT_FALSE(d->startDelivery) << "the tour was handed over";
}

}  // namespace
}  // namespace kal::test
