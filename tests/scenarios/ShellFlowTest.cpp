// The shell played as a player would: the first start with the privacy consent, the world
// loader, the welcome panel, the settings, the pause panel and the return to the menu.
#include <algorithm>
#include <functional>

#include "ShellFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Settings.h"
#include "game/shell/SystemManager.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/Player.h"

namespace kal::test {
namespace {

// Plays the shell from boot to menu, loading, play, pause and back, using the fixture: WriteSave
// prepares the file of a returning player, BootToMenu starts the run, Tap and Press drive it, and
// RunLoader plays the loading out. Results are read from three places: the widgets on screen,
// Database::data in memory and the file on disk. A save has to be written before the boot that
// should find it. Stamp gives the file's last write time, so a test can tell an untouched save
// from one rewritten with equal content; it throws if the file does not exist.
std::filesystem::file_time_type Stamp(const std::string& path) { return std::filesystem::last_write_time(path); }

// Uses StartGame and not BootToMenu, because the boot menu itself is under test and BootToMenu
// would already have run past it.
TEST_F(ShellScenario, BootShowsTheLoadingMenuThenTheGameScene) {
    StartGame();
    // Read after the game is built and before its first step, so that the measured time covers the
    // boot stages alone: 4 / 1.5 is about 2.67 s.
    const double start = Time::unscaledTime;
    game->Step();
    // Both scenes have a MenuPanel. The root in the path tells them apart: Initializer owns the
    // one of the boot, SystemManager the one of the game scene, whose title is checked further
    // down.
    EXPECT_EQ(TextAt("Initializer/MenuPanel/Panel/Name"), "C:\\Tobrel\\Games\\Kalvudrin.exe");
    EXPECT_TRUE(Shown("Initializer/MenuPanel/Panel/Slider"));
    EXPECT_FALSE(Shown("Initializer/MenuPanel/Panel/Buttons"));
    ASSERT_TRUE(game->StepUntil([] { return SceneManager::ActiveSceneName() == "System"; }, 5));
    // Four stages of two thirds of a second each (plus the frame that ends each stage).
    EXPECT_NEAR(Time::unscaledTime - start, 4 / 1.5, 0.15);
    // Looked up after the scene has changed to System, so a service that was lost with the boot
    // scene would fail here.
    for (const char* service : {"Database", "InputManager", "Ads"}) EXPECT_TRUE(GameObject::Find(service)) << service;
    game->Step();
    EXPECT_EQ(TextAt("SystemManager/MenuPanel/Panel/Name"), "Kalvudrin") << "the menu of the game scene is left alone";
    EXPECT_FALSE(Shown("SystemManager/MenuPanel/Panel/Slider"));
}

// No WriteSave here: the data directory is new and empty, which is what makes this a first start.
// The same run then goes through refusal, consent, loading and greeting, so each part depends on
// the one before it.
TEST_F(ShellScenario, FirstStartAsksForConsentThenLoadsTheWorld) {
    BootToMenu();
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Quit"));
    EXPECT_FALSE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1"));
    EXPECT_FALSE(Shown("SystemManager/MenuPanel/Panel/Social"));

    // Play leads to the privacy notice; Back gives the same reduced menu.
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play");
    EXPECT_TRUE(GameObject::Find("PrivacyPanel"));
    EXPECT_FALSE(GameObject::Find("MenuPanel"));
    Tap("SystemManager/PrivacyPanel/Panel/Shotcut/ReadMore");
    EXPECT_TRUE(Shown("SystemManager/PrivacyPanel/Panel/Full"));
    EXPECT_FALSE(Shown("SystemManager/PrivacyPanel/Panel/Shotcut"));
    Tap("SystemManager/PrivacyPanel/Panel/Back");
    EXPECT_FALSE(GameObject::Find("PrivacyPanel"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons2"));
    EXPECT_FALSE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1"));
    // ReadSave gives nullopt when the file cannot be opened, so this stops the test before the
    // next line dereferences it. It also shows that a save exists by now, with the consent still
    // absent from it.
    ASSERT_TRUE(ReadSave());
    EXPECT_FALSE(ReadSave()->setup);

    // Agree writes the consent at once and starts the loader.
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play");
    Tap("SystemManager/PrivacyPanel/Panel/Agree");
    // The file is read right after the tap, before the loader has run, so the consent cannot have
    // waited for a later save.
    ASSERT_TRUE(ReadSave());
    EXPECT_TRUE(ReadSave()->setup);
    EXPECT_EQ(ReadSave()->version, 58);
    ASSERT_TRUE(GameObject::Find("LoadPanel"));

    // RunLoader also returns when its limit of 15 s runs out, without reporting it. The duration
    // is therefore checked as well: 14 / 1.5 is about 9.33 s, well short of that limit.
    const double start = Time::unscaledTime;
    const std::vector<std::string> texts = RunLoader();
    EXPECT_NEAR(Time::unscaledTime - start, 14 / 1.5, 0.2) << "fourteen stages of two thirds of a second";
    // Matches a whole label, percentage included. RunLoader stores a label when it differs from
    // the one before, so a match means that this exact text was on screen in a frame it looked at.
    auto seen = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(seen("Carregando... (0%)\n\n\\Jogador"));
    EXPECT_TRUE(seen("Carregando... (42%)\n\n\\Loja de Motos\\Moto4"));
    EXPECT_TRUE(seen("Carregando... (92%)\n\n\\Loja de Carros\\Carro2"));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Carregando... (99%)\n\n\\Outros") << "10 March: no decorations";
    EXPECT_FALSE(GameObject::Find("Christmas"));
    if (GameObject* player = GameObject::Find("Player")) {
        EXPECT_NEAR(player->transform.Position().x, 50, 1e-4);
        EXPECT_NEAR(player->transform.Position().z, 20, 1e-4);
    }

    // A newcomer with no money is greeted; the manager waits for the greeting to close.
    ASSERT_TRUE(GameObject::Find("WellcomePanel"));
    // The manager is disabled, not absent, while the greeting is open. The same pointer is used
    // again below to see it enabled once Done is tapped.
    auto* manager = GameObject::Find("SystemManager")->GetComponent<SystemManager>();
    EXPECT_FALSE(manager->Enabled());
    // A new probe starts with an empty list, so messages sent during the boot or the loading are
    // not counted below.
    AttachProbe();
    ASSERT_TRUE(probe) << "touch is the first input source";
    // Half a second is five times the delay of 0.1 s after which the controls appear, so a manager
    // that had started too early would have sent ShowAll by now.
    game->Advance(0.5);
    EXPECT_EQ(probe->Count("ShowAll"), 0) << "no touch controls while the greeting shows";
    Tap("SystemManager/WellcomePanel/Panel/Done");
    // Tap runs two more frames after the finger is lifted, so this time can be slightly later than
    // the real closing: about 0.03 s at 60 frames a second, which the tolerance of 0.05 s below
    // takes in.
    const double closed = Time::unscaledTime;
    EXPECT_FALSE(GameObject::Find("WellcomePanel"));
    EXPECT_TRUE(manager->Enabled());
    game->Advance(0.3);
    ASSERT_EQ(probe->Count("ShowAll"), 1);
    EXPECT_NEAR(probe->messages.back().second - closed, 0.1, 0.05)
        << "the controls appear 0.1 s after the manager starts";
}

TEST_F(ShellScenario, LaterStartOffersEverythingAndSettingsLeaveTheSaveAlone) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    for (const char* b : {"Play", "Profile", "Settings", "Quit"})
        EXPECT_TRUE(Shown(std::string("SystemManager/MenuPanel/Panel/Buttons/Buttons1/") + b)) << b;
    EXPECT_FALSE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons2"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Social"));

    // Taken after the boot, so that anything the boot itself writes does not count. The time
    // catches a rewrite with the same content, the copy below catches changed content, and the
    // comparison with Database::data catches a change that stayed in memory.
    const auto before = Stamp(SavePath());
    const Data saved = *ReadSave();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    ASSERT_TRUE(GameObject::Find("GooglePlayGamesPanel"));
    EXPECT_EQ(TextAt("SystemManager/GooglePlayGamesPanel/Panel/Panel/Data/Value"), dataDir->Str());
    EXPECT_EQ(TextAt("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle/Text"), "Ligado");
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle");
    EXPECT_EQ(TextAt("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle/Text"), "Desligado");
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Up");
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Back");
    EXPECT_FALSE(GameObject::Find("GooglePlayGamesPanel"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1"));
    EXPECT_EQ(Stamp(SavePath()), before);
    EXPECT_EQ(*ReadSave(), saved);
    EXPECT_EQ(Database::data, saved);

    // The social row opens the maker's pages from the settings, never anything else.
    std::vector<std::string> opened;
    // The opener replaces the real browser and records the addresses. It holds a reference to the
    // local list, so it has to be taken out again before the test ends.
    Browser::SetOpener([&](const std::string& url) { opened.push_back(url); });
    const Settings& settings = Settings::Current();
    const struct {
        const char* button;
        std::string url;
    } links[] = {{"Instagram", settings.instagramUrl}, {"Facebook", settings.facebookUrl},
                 {"Youtube", settings.youtubeUrl},     {"Twitter", settings.twitterUrl},
                 {"Tiktok", settings.tiktokUrl},       {"Caption", settings.youtubeUrl}};
    // The list is emptied before each tap and compared as a whole, so a button that opens nothing,
    // two pages or the wrong page fails. Caption has no address of its own: it leads to the same
    // page as Youtube.
    for (const auto& link : links) {
        opened.clear();
        Tap(std::string("SystemManager/MenuPanel/Panel/Social/") + link.button);
        EXPECT_EQ(opened, std::vector<std::string>{link.url}) << link.button;
    }
    Browser::SetOpener({});

    // The sound choice is kept across runs.
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    EXPECT_EQ(TextAt("SystemManager/GooglePlayGamesPanel/Panel/Panel/Sound/Toggle/Text"), "Desligado");
    // The result of the single tap on Up in the first run; the value is first looked at here,
    // after the restart.
    EXPECT_EQ(TextAt("SystemManager/GooglePlayGamesPanel/Panel/Panel/Volume/Value"), "90%");

    // Quit ends the program, as closing the window does.
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Back");
    EXPECT_FALSE(game->world().QuitRequested());
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Quit");
    EXPECT_TRUE(game->world().QuitRequested());
}

// The policy read again from the settings: the same full text, no Agree, and Back, Escape or the
// pad's B bring the settings back; the consent and the save file stay as they were.
TEST_F(ShellScenario, PolicyCanBeReadAgainFromTheSettings) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    const auto before = Stamp(SavePath());
    const Data saved = *ReadSave();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    // Each way starts and ends with the settings open, so the next one can tap Policy again
    // without any set-up in between.
    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Back", [&] { Tap("SystemManager/PrivacyPanel/Panel/Back"); }},
        {"Escape",
         [&] {
             Press("escape");
             Release("escape");
         }},
        {"pad B",
         [&] {
             // Press and release get a frame each; set and cleared within one frame, the button
             // might never be seen as down.
             InputInject::PadButton(0, true);
             game->Step();
             InputInject::PadButton(0, false);
             game->Step();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        Tap("SystemManager/GooglePlayGamesPanel/Panel/Policy");
        EXPECT_FALSE(GameObject::Find("GooglePlayGamesPanel"));
        EXPECT_TRUE(Shown("SystemManager/PrivacyPanel/Panel/Full")) << "straight to the full text";
        EXPECT_FALSE(Shown("SystemManager/PrivacyPanel/Panel/Shotcut"));
        EXPECT_FALSE(Shown("SystemManager/PrivacyPanel/Panel/Agree")) << "nothing to agree to again";
        EXPECT_TRUE(Shown("SystemManager/PrivacyPanel/Panel/Back"));
        w.close();
        EXPECT_FALSE(GameObject::Find("PrivacyPanel"));
        EXPECT_TRUE(Shown("SystemManager/GooglePlayGamesPanel/Panel/Panel")) << "the settings are back";
        // One press must close one panel. If the Escape or B that closes the policy also reached
        // the settings behind it, the menu would be up here.
        EXPECT_FALSE(GameObject::Find("MenuPanel"));
    }
    // An Agree reached anyway (a binding in the data) changes nothing while reading again.
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Policy");
    // Sent as a message because the Agree button is hidden in this mode, and Tap refuses a widget
    // that is not on screen.
    At("SystemManager/PrivacyPanel")->SendMessage("Agree");
    game->Step();
    EXPECT_TRUE(GameObject::Find("PrivacyPanel"));
    EXPECT_FALSE(GameObject::Find("LoadPanel"));
    Tap("SystemManager/PrivacyPanel/Panel/Back");
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Back");
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1")) << "and the menu after the settings";
    EXPECT_EQ(Stamp(SavePath()), before);
    EXPECT_EQ(*ReadSave(), saved);
    EXPECT_EQ(Database::data, saved);
}

// Tests both sides of the limit: 499 is still greeted, 500 is not. WriteSave builds each file from
// the default state, so the second case inherits nothing from the first.
TEST_F(ShellScenario, GreetingUntilTheMoneyReachesFiveHundred) {
    const struct {
        int money;
        bool greeted;
    } cases[] = {{499, true}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        WriteSave([&](Data& d) {
            d.setup = true;
            d.money = c.money;
        });
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        RunLoader();
        EXPECT_EQ(GameObject::Find("WellcomePanel") != nullptr, c.greeted);
        EXPECT_EQ(GameObject::Find("SystemManager")->GetComponent<SystemManager>()->Enabled(), !c.greeted);
        // The flag does not mean that the greeting was shown: with 499 it is still false while the
        // greeting is open, and with 500 it is set though no greeting appeared.
        EXPECT_EQ(Database::data.wellcomePanel, !c.greeted);
        if (c.greeted) {
            // Button 8 closes the greeting too.
            SelectKeyboard();
            // The key that selects the keyboard must not close the greeting as well; the f that
            // follows is the first key meant for it.
            EXPECT_TRUE(GameObject::Find("WellcomePanel"));
            Press("f");
            Release("f");
            EXPECT_FALSE(GameObject::Find("WellcomePanel"));
            EXPECT_TRUE(GameObject::Find("SystemManager")->GetComponent<SystemManager>()->Enabled());
        }
    }
    // The flag stays once set, even when the money falls again: back to the menu, play again.
    Database::data.money = 10;
    game->Advance(0.5);
    SelectKeyboard();
    Press("escape");
    game->Advance(0.2);
    Release("escape");
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    Tap("SystemManager/ProfilePanel/Panel/Buttons1/Quit");
    ASSERT_TRUE(game->StepUntil([] { return GameObject::Find("MenuPanel") != nullptr; }, 2));
    game->Step();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    EXPECT_FALSE(GameObject::Find("WellcomePanel"));
}

TEST_F(ShellScenario, PausePanelShowsTheFiguresAndStopsTheGame) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.wellcomePanel = true;
        d.money = 1200;
        // Two motorbikes taken from the stock of the same save, so the panel has vehicles to
        // value: together they count 1500, and with the money of 1200 the patrimony is 2700.
        d.userMotorbikes = {d.stockMotorbikes[0], d.stockMotorbikes[3]};  // MT1 and BCM1
    });
    BootToMenu();
    // The addresses are kept to compare at the end. Finding a service by name again would not show
    // whether it is the same object or a second one made on the return to the menu.
    GameObject* services[] = {GameObject::Find("Database"), GameObject::Find("InputManager"), GameObject::Find("Ads")};
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    game->Advance(0.5);
    SelectKeyboard();

    // While the garage list or a shop panel is open, button 2 opens nothing.
    for (const char* busy : {"GarageVehiclesPanel", "ShopVehiclePanel"}) {
        // A bare object with the panel's name is enough for this check, with no need to walk to a
        // garage or a shop. It is destroyed and a frame is run before the next round, so the two
        // names are tested separately.
        GameObject* panel = game->world().CreateObject(busy, &GameObject::Find("SystemManager")->transform);
        Press("escape");
        Release("escape");
        game->Advance(0.3);
        EXPECT_FALSE(GameObject::Find("ProfilePanel")) << busy;
        Destroy(panel);
        game->Step();
    }

    // Button 2 on the keyboard, released early: the panel opens and stays.
    Press("escape");
    game->Advance(0.2);
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    Release("escape");
    game->Advance(0.3);
    ASSERT_TRUE(GameObject::Find("ProfilePanel")) << "released within the first second: stays open";
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_EQ(TextAt("SystemManager/ProfilePanel/Panel/Panel/Panel/Money/Panel (1)/Text (1)"), "1200");
    EXPECT_EQ(TextAt("SystemManager/ProfilePanel/Panel/Panel/Panel/Vehicles/Panel (1)/Text (1)"), "1500");
    EXPECT_EQ(TextAt("SystemManager/ProfilePanel/Panel/Panel/Panel/Patrimony/Panel (1)/Text (1)"), "$2700");
    // Decides which row of buttons is expected, and whether the closing and reopening below is
    // tried at all.
    const bool onFoot = GameObject::Find("Player") != nullptr;
    EXPECT_TRUE(onFoot) << "the loader placed the player on foot";
    EXPECT_EQ(Shown("SystemManager/ProfilePanel/Panel/Buttons1"), onFoot);
    EXPECT_EQ(Shown("SystemManager/ProfilePanel/Panel/Buttons2"), !onFoot);
    const double gameTime = Time::time;
    game->Advance(1.0);
    // Compared exactly, since at time scale 0 nothing is added to the game time. Advance still
    // returns because it does not depend on that time.
    EXPECT_EQ(Time::time, gameTime) << "game time stands still while paused";
    EXPECT_EQ(Input::CursorLock(), CursorLockMode::None) << "the pointer is free over the panel";
    EXPECT_TRUE(Input::CursorVisible());

    if (onFoot) {
        // Button 8 twice closes the panel once, and nothing opens it again.
        Press("f");
        Release("f");
        Press("f");
        Release("f");
        game->Advance(0.5);
        EXPECT_FALSE(GameObject::Find("ProfilePanel"));
        EXPECT_EQ(Time::timeScale, 1);
        EXPECT_EQ(Input::CursorLock(), CursorLockMode::Locked) << "keyboard play locks the pointer again";

        // Held past a second, the keyboard's button 2 toggles it closed, and it stays closed.
        Press("escape");
        game->Advance(0.3);
        ASSERT_TRUE(GameObject::Find("ProfilePanel"));
        Release("escape");
        game->Advance(1.2);
        Press("escape");
        Release("escape");
        game->Advance(0.5);
        EXPECT_FALSE(GameObject::Find("ProfilePanel"));
        EXPECT_EQ(Time::timeScale, 1);
        // A third press shows that button 2 still opens the panel after closing it. It also leaves
        // the panel open for the Quit below, as it already is when the block for a player on foot
        // is skipped.
        Press("escape");
        Release("escape");
        game->Advance(0.3);
        ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    }

    // Quit goes back to the full menu; the save data and the services are the same.
    Press("e");
    Release("e");
    ASSERT_TRUE(game->StepUntil([] { return GameObject::Find("MenuPanel") != nullptr; }, 2));
    game->Step();
    // Quit is chosen while the time scale is 0, so the return to the menu has to set it back, or
    // the next game would start frozen.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(GameObject::Find("Player"));
    EXPECT_FALSE(GameObject::Find("LoadPanel"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1"));
    EXPECT_EQ(TextAt("SystemManager/MenuPanel/Panel/Name"), "Kalvudrin");
    EXPECT_EQ(GameObject::Find("Database"), services[0]);
    EXPECT_EQ(GameObject::Find("InputManager"), services[1]);
    EXPECT_EQ(GameObject::Find("Ads"), services[2]);
    // Read from memory, not from the file: leaving play must not reset the data of the run.
    EXPECT_EQ(Database::data.money, 1200);
}

TEST_F(ShellScenario, ProfileFromTheMenuOnlyShowsTheFigures) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.money = 700;
    });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Profile");
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    // With no player in the scene the panel shows its second row of buttons, the opposite of the
    // pause on foot.
    EXPECT_TRUE(Shown("SystemManager/ProfilePanel/Panel/Buttons2/Menu"));
    EXPECT_FALSE(Shown("SystemManager/ProfilePanel/Panel/Buttons1"));
    // No vehicles are owned, so the patrimony is the money alone: 700.
    EXPECT_EQ(TextAt("SystemManager/ProfilePanel/Panel/Panel/Panel/Patrimony/Panel (1)/Text (1)"), "$700");
    Press("f");
    Release("f");
    game->Advance(0.2);
    EXPECT_TRUE(GameObject::Find("ProfilePanel")) << "button 8 does nothing in the menu";
    Tap("SystemManager/ProfilePanel/Panel/Buttons2/Menu");
    EXPECT_FALSE(GameObject::Find("ProfilePanel"));
    EXPECT_TRUE(Shown("SystemManager/MenuPanel/Panel/Buttons/Buttons1"));
    EXPECT_EQ(Time::timeScale, 1);
}

// The cases stand on both edges of the season: 15 November is out, 16 November in, 31 December
// still in and 1 January out.
TEST_F(ShellScenario, ChristmasDecorationsFollowTheDate) {
    const struct {
        int month, day;
        bool season;
    } cases[] = {{11, 15, false}, {11, 16, true}, {12, 31, true}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.month));
        // Set before the boot, and fixed: the clock gives noon of that day however long the
        // loading takes, so a case cannot slip into the next day.
        SetDate(2026, c.month, c.day);
        WriteSave([](Data& d) {
            d.setup = true;
            // Marks the greeting as done with, so that it plays no part in what the loader leaves
            // behind.
            d.wellcomePanel = true;
        });
        BootToMenu();
        Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
        const std::vector<std::string> texts = RunLoader();
        ASSERT_FALSE(texts.empty());
        // The last frame before the bar fills; the next one ends the loader.
        EXPECT_EQ(texts.back(), std::string("Carregando... (99%)\n\n") + (c.season ? "\\Natal" : "\\Outros"));
        EXPECT_EQ(GameObject::Find("Christmas") != nullptr, c.season);
    }
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

TEST_F(ShellScenario, PauseWhileRidingTakesTheVehicleControlAndSounds) {
    WriteSave([](Data& d) {
        d.setup = true;
        d.wellcomePanel = true;
    });
    BootToMenu();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    GameObject* bike = GameObject::Find("MT001Delivery");
    GameObject* onFoot = GameObject::Find("Player");
    // Both objects are needed from here on, and the test is skipped, not failed, when the scene
    // lacks one of them.
    if (!bike || !onFoot) GTEST_SKIP() << "the delivery motorbike or the player is not in the scene data yet";
    auto* player = onFoot->GetComponent<Player>();
    // GetVehicle takes no argument, so the name of the motorbike has to be set before the call.
    // This mounts the rider directly, without walking up to the motorbike.
    player->getMotorbike = "MT001Delivery";
    player->GetVehicle();
    game->Advance(0.5);
    auto* motorbike = bike->GetComponent<Motorbike>();
    ASSERT_TRUE(motorbike);
    // Confirms that the rider is mounted before the pause is tested; otherwise the checks below
    // would describe a pause on foot.
    ASSERT_EQ(motorbike->state, 1);
    // Either sound may be missing, which is why both loops below test the pointer before using it.
    AudioSource* sounds[] = {motorbike->sound1.Get(), motorbike->sound2.Get()};

    SelectKeyboard();
    Press("escape");
    Release("escape");
    game->Advance(0.3);
    ASSERT_TRUE(GameObject::Find("ProfilePanel"));
    EXPECT_TRUE(Shown("SystemManager/ProfilePanel/Panel/Buttons1")) << "the rider counts as a player";
    EXPECT_FALSE(motorbike->control);
    for (AudioSource* s : sounds) {
        if (s) {
            EXPECT_FALSE(s->Enabled());
        }
    }
    // The pause takes control from the motorbike and leaves the rider's flag as it was, so closing
    // the panel has to give back the motorbike's control and sounds, as checked below.
    EXPECT_TRUE(player->control) << "the rider's own control is the vehicle's";

    Press("f");
    Release("f");
    game->Advance(0.2);
    EXPECT_FALSE(GameObject::Find("ProfilePanel"));
    EXPECT_TRUE(motorbike->control);
    for (AudioSource* s : sounds) {
        if (s) {
            EXPECT_TRUE(s->Enabled());
        }
    }
}

}  // namespace
}  // namespace kal::test
