// The city heard as a player hears it, through OpenAL's loopback device: every event makes its
// sound in the moments after it (RMS over a threshold), and silence holds where it should (the
// pause, the sound switched off, the volume at 0). A broken or missing clip stops the start with
// the file's name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ShellFixture.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/shell/Ads.h"
#include "game/shell/InterfaceSounds.h"
#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Footsteps.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/Player.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/world/CitySounds.h"

namespace kal::test {
namespace {

// Over this RMS a sound is heard; under kSilence nothing is.
constexpr double kHeard = 0.004;
// The gap up to kHeard is a factor of 400, so a faint leftover such as 0.001 passes neither check.
// The scaled thresholds further down, the lowest being kHeard * 0.1 = 0.0004, still lie well above
// this one.
constexpr double kSilence = 1e-5;

// Sums in double, since a few seconds of samples means many tiny squares. An empty stretch gives 0
// and so reads as silence: a silence check means something only if the game has advanced since the
// mark.
double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

class SoundScenario : public ShellScenario {
protected:
    // The flag is set before a test body boots the game through Menu or ToWorld.
    void SetUp() override {
        ShellScenario::SetUp();
        loopbackAudio = true;
    }
    void TearDown() override {
        // A failed ASSERT leaves a test at once, perhaps with keys still held, so injected input
        // is cleared before the base fixture tears down.
        InputInject::ResetAll();
        ShellScenario::TearDown();
    }
    // A mark is the number of samples recorded so far, so it is also the index of the first sample
    // still to come.
    size_t Mark() const { return game->game().SoundRecording().size(); }
    std::vector<float> Since(size_t mark) const {
        const auto& r = game->game().SoundRecording();
        // The clamp keeps the start iterator within the recording: a mark of 500 against 300
        // samples gives an empty vector, not an invalid range.
        return {r.begin() + static_cast<std::ptrdiff_t>(std::min(mark, r.size())), r.end()};
    }
    // What is heard while `act` runs and for `seconds` after it.
    template <class F>
    double Heard(F act, double seconds) {
        // Marked before `act`, because a tap or key press may itself step the game and its first
        // samples must count. The level is averaged over the whole stretch, so a long wait thins a
        // short sound: a click of RMS 0.02 filling a quarter of the window reads 0.02 * sqrt(0.25)
        // = 0.01.
        const size_t mark = Mark();
        act();
        game->Advance(seconds);
        return Rms(Since(mark));
    }
    double Listen(double seconds) {
        return Heard([] {}, seconds);
    }
    CitySounds* City() {
        GameObject* root = GameObject::Find("SystemManager");
        // Null when the object or its component is absent, which the callers check for.
        return root ? root->GetComponent<CitySounds>() : nullptr;
    }
    // The beds off, so that a short sound stands out against silence.
    void QuietCity() {
        // Changes the component of the running game, so it has to follow Menu or ToWorld; a later
        // boot needs it again.
        if (CitySounds* c = City()) c->dayVolume = c->nightVolume = 0;
        // A few frames pass so that the new volumes are in effect before the caller takes its next
        // mark.
        game->Advance(0.1);
    }
    // The menu of a returning player (the privacy question answered).
    void Menu(const std::function<void(Data&)>& change = {}) {
        WriteSave([&](Data& d) {
            d.setup = true;
            d.wellcomePanel = true;
            // Runs last, so a test can override the two answers above as well as add its own.
            if (change) change(d);
        });
        BootToMenu();
    }
    void ToWorld(const std::function<void(Data&)>& change = {}) {
        // The same path a player takes: the save is written and the menu booted first, then Play
        // is tapped and the loader run to its end.
        Menu(change);
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
    }
    void SetClock(int month, int day, int hour) {
        LocalTime t;
        t.year = 2026, t.month = month, t.day = day, t.hour = hour;
        // The time is captured by value, so the clock stands still however long the test plays.
        // Call it before Menu or ToWorld, so that the game starts up in that hour and season.
        Clock::SetSource([t] { return t; });
    }
    GameObject* PlayerObject() { return GameObject::Find("Player"); }
    // Stands the player at `at` (feet on the ground there), facing `yaw` degrees.
    void Place(const Vec3& at, float yaw) {
        GameObject* p = PlayerObject();
        // A failure here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(p);
        // The player's origin sits above the feet, hence the lift of 1.05 over the ground height
        // given.
        p->transform.SetPosition(at + Vec3(0, 1.05f, 0));
        p->transform.SetEulerAngles(Vec3(0, yaw, 0));
        // Lets the player settle, so that a step count or a mark taken afterwards starts from
        // standing still.
        game->Advance(0.3);
    }
};

// The two kinds of control are told apart by the sound name InterfaceSoundFor returns, UiBack or
// UiClick; the recording then shows that a tap on each is really heard.
TEST_F(SoundScenario, ButtonsClickAndTheWayBackSoundsSofter) {
    Menu();
    QuietCity();
    ASSERT_LT(Listen(0.3), kSilence) << "the beds are off";
    // The window is kept to 0.15 s because a click is short and a longer average would dilute it.
    EXPECT_GT(Heard([&] { Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings"); }, 0.15), kHeard);
    GameObject* back = At("SystemManager/GooglePlayGamesPanel/Panel/Back");
    ASSERT_TRUE(back);
    EXPECT_EQ(InterfaceSoundFor(*back->GetComponent<Button>()), "UiBack");
    EXPECT_EQ(
        InterfaceSoundFor(*At("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Up")->GetComponent<Button>()),
        "UiClick");
    EXPECT_GT(Heard([&] { Tap("SystemManager/GooglePlayGamesPanel/Panel/Back"); }, 0.15), kHeard);
    EXPECT_LT(Listen(0.3), kSilence) << "and then quiet again";
}

TEST_F(SoundScenario, TheSoundSwitchAndVolumeZeroSilenceEverything) {
    Menu();
    // Something must be audible first, or the silence checks below would pass without the switch
    // doing anything.
    ASSERT_GT(Listen(0.5), kHeard) << "the city is heard behind the menu";
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle");
    EXPECT_LT(Listen(0.5), kSilence) << "sound off";
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle");
    EXPECT_GT(Listen(0.5), kHeard) << "sound on";
    for (int i = 0; i < 10; ++i) Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Down");
    EXPECT_LT(Listen(0.5), kSilence) << "volume 0";
    // One press beyond the bottom. Its own click must be silent too, and the volume must stay at 0
    // and not go below it, or the single Up that follows would not bring the sound back.
    EXPECT_LT(Heard([&] { Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Down"); }, 0.1), kSilence);
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Up");
    // The bar drops with the volume, to 0.004 * 0.3 = 0.0012, which is still 120 times kSilence.
    EXPECT_GT(Listen(0.5), kHeard * 0.3) << "a tenth of the volume";
}

TEST_F(SoundScenario, TheCityBedFollowsDayAndNight) {
    const struct {
        int hour;
        bool night;
    } cases[] = {{12, false}, {21, true}};
    for (const auto& c : cases) {
        // Set before the boot, so each case starts a game already in its own hour.
        SetClock(3, 10, c.hour);
        Menu();
        game->Advance(2);
        GameObject* root = GameObject::Find("SystemManager");
        ASSERT_TRUE(root);
        Transform* day = root->transform.Find("AmbienteDia");
        Transform* night = root->transform.Find("AmbienteNoite");
        ASSERT_TRUE(day && night);
        auto* daySource = day->gameObject->GetComponent<AudioSource>();
        auto* nightSource = night->gameObject->GetComponent<AudioSource>();
        // Both sources are checked in both cases, so two beds playing at once fails just as the
        // wrong one does.
        EXPECT_EQ(daySource->IsPlaying(), !c.night) << c.hour;
        EXPECT_EQ(nightSource->IsPlaying(), c.night) << c.hour;
        EXPECT_TRUE((c.night ? nightSource : daySource)->clip.clip->Streamed()) << "a long bed streams";
        EXPECT_GT(Listen(1), kHeard) << c.hour;
    }
}

// Footsteps supplies the step count and the name of the last clip, while the recording shows that
// the steps are audible. Counts are compared as differences, since the counter runs on through the
// whole test.
TEST_F(SoundScenario, StepsSoundOfWhatIsUnderfootAndComeFasterRunning) {
    ToWorld();
    QuietCity();
    SelectKeyboard();
    auto* steps = PlayerObject()->GetComponent<Footsteps>();
    ASSERT_TRUE(steps);
    const struct {
        const char* where;
        Vec3 at;
        float yaw;
        const char* surface;
    } cases[] = {
        {"the street", {30, 0, 5}, 90, "Asphalt"},
        {"the pavement round the square", {8, 0.15f, 20}, 0, "Pavement"},
        {"the grass of the square", {12, 0.15f, 16}, 0, "Grass"},
        {"the grass of the park", {105, 0.15f, 135}, 0, "Grass"},
    };
    // The heights in the table are ground heights: 0 on the street, 0.15 on the raised pavement
    // and grass. Place adds the player's own height.
    for (const auto& c : cases) {
        Place(c.at, c.yaw);
        const int before = steps->Steps();
        const double rms = Heard([&] { InputInject::KeyDown("w"); }, 1.5);
        InputInject::KeyUp("w");
        game->Advance(0.3);
        EXPECT_GE(steps->Steps() - before, 2) << c.where;
        // rfind with position 0 is a starts-with test: it gives 0 when the clip name begins with,
        // say, "StepGrass", whatever follows, and npos otherwise.
        EXPECT_EQ(steps->LastStep().rfind(std::string("Step") + c.surface, 0), 0u)
            << c.where << ": " << steps->LastStep();
        // Half the usual threshold, because the average includes the gaps between steps.
        EXPECT_GT(rms, kHeard * 0.5) << c.where;
    }
    // The same two seconds of street, walking and then running.
    int count[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        // Both passes start from the same spot and heading, so only the pace differs.
        Place(Vec3(30, 0, 5), 90);
        const int before = steps->Steps();
        if (run) InputInject::KeyDown("left shift");
        InputInject::KeyDown("w");
        game->Advance(2);
        InputInject::KeyUp("w");
        InputInject::KeyUp("left shift");
        game->Advance(0.3);
        count[run] = steps->Steps() - before;
    }
    // Running must give over 30% more steps: after 4 walking steps the bar is 5.2, so 6 are
    // needed.
    EXPECT_GT(count[1], count[0] * 1.3) << "walking " << count[0] << ", running " << count[1];
    // Put back and settled before the count is read, so the last running steps are not mistaken
    // for steps at rest.
    Place(Vec3(30, 0, 5), 90);
    const int still = steps->Steps();
    game->Advance(1);
    EXPECT_EQ(steps->Steps(), still) << "no steps standing still";
}

TEST_F(SoundScenario, ADoorSoundsAsItOpensAndWhenItShuts) {
    // The doorButton answer is in the save and no key is pressed below: coming near is what opens
    // the door.
    ToWorld([](Data& d) { d.doorButton = true; });
    QuietCity();
    std::vector<DoorTrigger*> doors;
    for (GameObject* root : World::Current()->RootObjects())
        for (DoorTrigger* d : root->GetComponentsInChildren<DoorTrigger>()) doors.push_back(d);
    ASSERT_FALSE(doors.empty());
    GameObject* door = doors.front()->gameObject;
    GameObject* player = PlayerObject();
    auto* steps = player->GetComponent<Footsteps>();
    // The thud is measured while the player may still be moving, and footsteps would hide a door
    // that stayed silent.
    steps->volume = 0;  // only the door
    const double opening = Heard(
        [&] {
            player->transform.SetPosition(door->transform.Position() + door->transform.Forward() * 1.2f +
                                          Vec3(0, 1, 0));
        },
        0.6);
    EXPECT_GT(opening, kHeard) << "the latch and the hinge";
    // The opening has to finish first, or its tail would spoil the silence check.
    game->Advance(2);
    EXPECT_LT(Listen(0.5), kSilence) << "an open door is quiet";
    // Walking away, the door swings shut behind the player and thuds.
    SelectKeyboard();
    // The player stands in front of the door and is turned against its forward direction, so the
    // walk leads through the open doorway and out on the far side.
    player->transform.SetEulerAngles(Vec3(0, doors.front()->transform->EulerAngles().y + 180, 0));
    InputInject::KeyDown("w");
    game->Advance(2.5);  // out of the door's reach
    InputInject::KeyUp("w");
    // A tenth of the threshold, because a short thud is spread over five seconds: 0.1 s at RMS
    // 0.01 averages to 0.01 * sqrt(0.1 / 5), about 0.0014, over the bar of 0.0004.
    EXPECT_GT(Listen(5), kHeard * 0.1) << "the door shuts";
    Transform* leaf = door->transform.Find(DoorTrigger::kLeaf);
    ASSERT_TRUE(leaf);
    EXPECT_NEAR(std::fmod(leaf->LocalEulerAngles().y + 360.0f, 360.0f), 0, 1) << "shut";
}

// One ride carried through in order: each part starts from the state the one before leaves, with
// the player still on the bike when the game is paused.
TEST_F(SoundScenario, RidingSkiddingCrashingAndThePause) {
    ToWorld();
    QuietCity();
    SelectKeyboard();
    GameObject* bike = GameObject::Find("MT001Delivery");
    ASSERT_TRUE(bike);
    auto* player = PlayerObject()->GetComponent<Player>();
    // Mounts by naming the bike and calling GetVehicle directly, so the test needs no walk to it.
    player->getMotorbike = "MT001Delivery";
    player->GetVehicle();
    game->Advance(0.5);
    auto* motorbike = bike->GetComponent<Motorbike>();
    auto* noises = bike->GetComponent<VehicleSounds>();
    ASSERT_TRUE(motorbike && noises);
    ASSERT_EQ(motorbike->state, 1);
    EXPECT_GT(Listen(0.5), kHeard) << "the engine idles";

    // Up to speed, then hard on the brakes: the tyres squeal.
    InputInject::KeyDown("w");
    game->Advance(3);
    InputInject::KeyUp("w");
    float loudest = 0;
    InputInject::KeyDown("s");
    // The squeal rises and falls during the braking, so the peak over 60 steps is kept instead of
    // a reading at the end.
    for (int i = 0; i < 60; ++i) {
        game->Step();
        loudest = std::max(loudest, noises->Squeal());
    }
    InputInject::KeyUp("s");
    EXPECT_GT(loudest, 0.2f) << "hard braking squeals";
    game->Advance(2);
    EXPECT_LT(noises->Squeal(), 0.05f) << "and stops squealing at rest";

    // Into the wall at the west end of Rua das Flores at speed: a thud.
    auto* body = bike->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    bike->transform.SetPosition(Vec3(-92, 0.75f, 5));
    bike->transform.SetEulerAngles(Vec3(0, -90, 0));
    // The speed left from the ride is cleared and three steps are run before the crash count is
    // read, so the move itself cannot pass for the crash.
    body->SetVelocity(Vec3(0));
    game->Step(3);
    const int crashes = noises->Crashes();
    const size_t mark = Mark();
    body->SetVelocity(bike->transform.Forward() * 14.0f);
    // Stops at the first new crash, or after 90 steps if none comes, so that a miss fails the
    // check below and does not hang.
    for (int i = 0; i < 90 && noises->Crashes() == crashes; ++i) game->Step();
    game->Advance(0.3);
    EXPECT_GT(noises->Crashes(), crashes) << "the speed lost at once is a crash";
    EXPECT_GT(Rms(Since(mark)), kHeard);

    // The pause: the world holds its breath, the bed too.
    if (CitySounds* c = City()) c->dayVolume = 1;
    game->Advance(1);
    Press("escape");
    Release("escape");
    // Leaves time for sounds begun before the pause to die away, so the next second holds only
    // what plays during it.
    game->Advance(0.3);
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    EXPECT_LT(Listen(1), kSilence) << "no world sound while paused";
    GameObject* cont = At("SystemManager/ProfilePanel/Panel/Buttons1/Continue");
    ASSERT_TRUE(cont);
    EXPECT_EQ(InterfaceSoundFor(*cont->GetComponent<Button>()), "UiBack");
    // Marked before the tap, so that the click of Continue is part of what is measured.
    const size_t during = Mark();
    Tap("SystemManager/ProfilePanel/Panel/Buttons1/Continue");
    EXPECT_GT(Rms(Since(during)), kHeard) << "the interface is heard, and the city comes back";
}

TEST_F(SoundScenario, AMusicBoxPlaysByTheTreeInSeason) {
    SetClock(12, 10, 12);
    ToWorld();
    QuietCity();
    GameObject* box = GameObject::Find("CaixinhaDeMusica");
    ASSERT_TRUE(box) << "the Christmas decoration stands";
    auto* s = box->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->IsPlaying() && s->spatial);
    auto* steps = PlayerObject()->GetComponent<Footsteps>();
    // The player is moved twice below, and no footstep may be counted as music.
    steps->volume = 0;
    // Six units from the box and facing it. The drop of 1.35 and the 1.05 that Place adds leave
    // the player's origin 0.3 below that of the box.
    Place(box->transform.Position() + Vec3(0, -1.35f, -6), 0);
    const double near = Listen(2);
    EXPECT_GT(near, kHeard);
    Place(Vec3(30, 0, 5), 90);
    // Measured against the near level, not a fixed one, so it tests the fading by distance: if the
    // box gives 0.01 close by, less than 0.0015 may be left here.
    EXPECT_LT(Listen(2), near * 0.15) << "a street away it fades";
}

// The advert takes the screen over a paused game: the world holds, the advert's tune is heard, and
// the tune ends with the advert.
TEST_F(SoundScenario, TheAdvertPlaysItsTuneOverThePausedGame) {
    Menu();
    QuietCity();
    Ads* ads = GameObject::Find("Ads")->GetComponent<Ads>();
    // A bare object made for this test receives the callback, so the advert can run from the menu
    // without loading the world.
    GameObject* tv = game->world().CreateObject("Tv");
    ASSERT_TRUE(ads->IsReady(ads->rewardedVideo));
    ads->ShowVideo(ads->rewardedVideo, tv, "VideoCallback");
    game->Step();
    ASSERT_TRUE(GameObject::Find("HouseAdvert"));
    ASSERT_EQ(Time::timeScale, 0);
    // Advance still moves the sound on with the time scale at 0, so the tune can be recorded while
    // the game stands still.
    EXPECT_GT(Listen(3), kHeard) << "the advert's tune";
    Tap("HouseAdvert/Screen/Close");
    game->Advance(0.3);  // the close control's own click
    ASSERT_FALSE(GameObject::Find("HouseAdvert"));
    EXPECT_LT(Listen(0.5), kSilence) << "and it ends with the advert";
}

// The game refuses to start on a broken sound, naming it, rather than playing on without it.
TEST_F(SoundScenario, ABrokenOrMissingClipStopsTheStartNamingIt) {
    namespace fs = std::filesystem;
    // The failures are provoked, so their log lines are kept out of the test output until the loop
    // is done.
    log::SetQuiet(true);
    const fs::path real = Assets::DefaultDir();
    const struct {
        const char* what;
        const char* file;
        const char* content;  // null: removed
        const char* says;
    } cases[] = {
        {"a corrupt Ogg file", "DoorOpen.ogg", "OggS\x00\x02 not a Vorbis stream", "DoorOpen.ogg"},
        {"a broken recipe", "Horn.json", "{\"layers\": []}", "Horn.json"},
        {"a clip the scene data names, removed", "EngineIdle.json", nullptr, "EngineIdle"},
    };
    for (const auto& c : cases) {
        // Each case gets its own asset folder, declared before the game so that it outlives it.
        TempDir assets;
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "sounds")
                fs::create_directory_symlink(e.path(), assets.Path() / e.path().filename());
        // The sounds folder is a real one filled with a link per file, so that a single clip can
        // differ while the rest stay the shipped ones.
        fs::create_directories(assets.Path() / "sounds");
        for (const auto& e : fs::directory_iterator(real / "sounds"))
            if (e.path().filename() != c.file)
                fs::create_symlink(e.path(), assets.Path() / "sounds" / e.path().filename());
        // The file under test was not linked above: writing through a link would overwrite the
        // real asset. With null content it is simply absent.
        if (c.content) std::ofstream(assets.Path() / "sounds" / c.file) << c.content;
        Options o;
        o.headless = true;
        o.loopbackAudio = true;
        o.assetDir = assets.Str();
        TempDir data;
        o.dataDir = data.Str();
        Game g(o);
        std::string error;
        EXPECT_FALSE(g.Start(error)) << c.what;
        // Failing to start is not enough: the message must name the culprit. The removed clip is
        // looked for without its extension, the way scene data refers to it.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    log::SetQuiet(false);
}

// Every car model sounds its own engine, and none sounds like a motorbike.
TEST(SoundPalette, EachCarHasAnEngineOfItsOwn) {
    namespace fs = std::filesystem;
    // Car clips are kept by template name so that a failure can say which car is at fault; for the
    // motorbikes the set of clips is enough.
    std::map<std::string, std::string> carEngines;
    std::set<std::string> bikeEngines;
    for (const auto& e : fs::directory_iterator(fs::path(Assets::DefaultDir()) / "templates" / "vehicles")) {
        std::ifstream in(e.path());
        // Parsing without exceptions turns malformed text into a value that is not an object,
        // which the next line passes over along with templates that have no children.
        const Json t = Json::parse(in, nullptr, false);
        if (!t.is_object() || !t.contains("children")) continue;
        for (const Json& child : t["children"])
            if (child.value("name", "") == "Sounds")
                for (const Json& s : child.value("children", Json::array()))
                    if (s.value("name", "") == "Engine")
                        for (const Json& c : s.value("components", Json::array()))
                            if (c.value("type", "") == "AudioSource") {
                                const std::string clip = c.value("clip", "");
                                // Anything not tagged "Car" counts as a motorbike here.
                                if (t.value("tag", "") == "Car") carEngines[t.value("name", "")] = clip;
                                else bikeEngines.insert(clip);
                            }
    }
    // Without this count, a changed template layout that yielded no engines would let the loop
    // below pass on an empty map.
    ASSERT_EQ(carEngines.size(), 4u) << "CR1, CR2, CR3 and the delivery van";
    std::set<std::string> distinct;
    for (const auto& [car, clip] : carEngines) {
        // insert reports false in `second` when an earlier car already took the clip, so the later
        // of the two, in name order, is the one reported.
        EXPECT_TRUE(distinct.insert(clip).second) << car << " shares its engine " << clip;
        EXPECT_FALSE(bikeEngines.count(clip)) << car << " sounds like a motorbike";
    }
}

}  // namespace
}  // namespace kal::test
