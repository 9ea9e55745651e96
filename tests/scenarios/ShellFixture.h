// Shared set-up of the shell scenarios: a fresh game on its own data directory, driven by touch
// and keyboard the way a player does, with a probe on the touch controls that records the
// messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/save/SaveFile.h"
#include "game/shell/Initializer.h"
#include "support/GameHarness.h"

namespace kal::test {

// Records the named messages that reach the touch controls, with the real time of each.
class TouchProbe : public Component {
    KAL_COMPONENT(TouchProbe)
    std::vector<std::pair<std::string, double>> messages;
    void ShowAll() { messages.emplace_back("ShowAll", Time::unscaledTime); }
    void HideAll() { messages.emplace_back("HideAll", Time::unscaledTime); }
    void SaveButton2Transparence() { messages.emplace_back("SaveButton2Transparence", Time::unscaledTime); }
    int Count(const std::string& m) const {
        int n = 0;
        for (const auto& e : messages) n += e.first == m;
        return n;
    }
    static void Describe(TypeBuilder<TouchProbe>& t) {
        t.Method("ShowAll", &TouchProbe::ShowAll)
            .Method("HideAll", &TouchProbe::HideAll)
            .Method("SaveButton2Transparence", &TouchProbe::SaveButton2Transparence);
    }
};

class ShellScenario : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<TouchProbe>();
        Initializer::initialized = false;
        Database::firstLoad = false;
        Database::data = Data{};
        Constants::Reset();
        InputInject::ResetAll();
        Adverts::Use(nullptr);
        SetDate(2026, 3, 10);
        dataDir = std::make_unique<TempDir>();
    }
    void TearDown() override {
        game.reset();
        Clock::SetSource({});
        Time::timeScale = 1;
    }

    void SetDate(int year, int month, int day) {
        LocalTime t;
        t.year = year, t.month = month, t.day = day, t.hour = 12;
        Clock::SetSource([t] { return t; });
    }
    std::string SavePath() const { return dataDir->Str() + "/Dados.qz"; }
    // A save file as a returning player has it: the default state changed by `change`.
    void WriteSave(const std::function<void(Data&)>& change) {
        Data d = Database::DefaultState(Database::kDefaultJson);
        change(d);
        const std::vector<uint8_t> bytes = SaveFile::Write(d);
        std::ofstream(SavePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::optional<Data> ReadSave() const {
        std::ifstream in(SavePath(), std::ios::binary);
        if (!in) return std::nullopt;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return SaveFile::Read(bytes);
    }

    // Starts the game as a fresh run of the program (the statics of a run start over). With
    // $KAL_RECORD_INPUT set, the game records its input there (run one test at a time): that is how
    // the replays in tests/scenarios/data are made.
    void StartGame() {
        game.reset();
        Initializer::initialized = false;
        Database::firstLoad = false;
        Database::data = Data{};
        DataDir::Set(dataDir->Str());
        Options o;
        o.dataDir = dataDir->Str();
        if (const char* record = std::getenv("KAL_RECORD_INPUT"); record && *record) o.recordFile = record;
        o.loopbackAudio = loopbackAudio;
        game = std::make_unique<GameHarness>(o);
    }
    // Boots until the main menu of the game scene is up, and puts the probe on the touch controls.
    void BootToMenu() {
        StartGame();
        ASSERT_TRUE(game->StepUntil(
            [] { return SceneManager::ActiveSceneName() == "System" && GameObject::Find("MenuPanel"); }, 10))
            << "the boot sequence did not reach the main menu";
        game->Step();
        AttachProbe();
    }
    void AttachProbe() {
        probe = nullptr;
        if (GameObject* touch = GameObject::Find("Touch")) probe = touch->AddComponent<TouchProbe>();
    }

    // An object by its path from a root object, inactive ones included below the root.
    static GameObject* At(const std::string& path) {
        const size_t slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Transform* t = root->transform.Find(path.substr(slash + 1));
        return t ? t->gameObject : nullptr;
    }
    static bool Shown(const std::string& path) {
        GameObject* go = At(path);
        return go && go->ActiveInHierarchy();
    }
    static std::string TextAt(const std::string& path) {
        GameObject* go = At(path);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // Taps the middle of a widget with a finger.
    void Tap(const std::string& path) {
        GameObject* go = At(path);
        ASSERT_TRUE(go && go->ActiveInHierarchy()) << path << " is not on screen";
        auto* rect = go->GetComponent<RectTransform>();
        ASSERT_TRUE(rect) << path;
        const Vec2 p = rect->ScreenRect().Center();
        InputInject::TouchDown(0, p);
        game->Step();
        InputInject::TouchUp(0, p);
        game->Step(2);
    }
    // The first key press only selects the keyboard as the input source.
    void SelectKeyboard() {
        Press("z");
        Release("z");
        game->Step();
    }
    void Press(const std::string& key) {
        InputInject::KeyDown(key);
        game->Step();
    }
    void Release(const std::string& key) {
        InputInject::KeyUp(key);
        game->Step();
    }
    // Runs the world loader to its end, keeping every label text it showed.
    std::vector<std::string> RunLoader() {
        std::vector<std::string> texts;
        game->StepUntil(
            [&] {
                const std::string t = TextAt("SystemManager/LoadPanel/Panel/Title");
                if (t.rfind("<no text", 0) == 0) return true;
                if (texts.empty() || texts.back() != t) texts.push_back(t);
                return false;
            },
            15);
        return texts;
    }

    std::unique_ptr<TempDir> dataDir;
    std::unique_ptr<GameHarness> game;
    TouchProbe* probe = nullptr;
    // The game renders its mix through OpenAL's loopback device (Game::SoundRecording).
    bool loopbackAudio = false;
};

}  // namespace kal::test
