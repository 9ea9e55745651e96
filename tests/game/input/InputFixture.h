// The real "InputManager" template (with its keyboard source and the whole touch layout) in a
// bare world with the input module on injected events, the UI module fed from those events, a
// "Database" service saving into a temporary directory, and a 640 x 360 window.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/platform/DataDir.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "game/input/InputManager.h"
#include "game/input/TouchAxis.h"
#include "game/input/TouchControls.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "support/Harness.h"

namespace kal::test {

class InputSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetQuiet(true);
        RegisterAllComponents();
        Constants::Reset();
        InputInject::ResetAll();
        Time::Reset();
        h = std::make_unique<Harness>(Assets::DefaultDir());
        InputModuleDesc desc;
        desc.devices = false;
        input = std::make_unique<InputModule>(desc);
        std::string error;
        ASSERT_TRUE(input->Start(error)) << error;
        h->world.AddModule(input.get());
        ui = std::make_unique<UiModule>(h->world, UiModule::Options{.draw = false, .readDevices = true});
        ui->SetWindowSize(640, 360);
        h->world.AddModule(ui.get());

        DataDir::Set(temp.Str());
        Database::firstLoad = false;
        h->world.CreateObject("Database")->AddComponent<Database>();
        ConsumeSave();

        manager = h->world.Instantiate("InputManager");
        ASSERT_NE(manager, nullptr);
        manager->name = "InputManager";
        im = manager->GetComponent<InputManager>();
        touchObject = manager->transform.Find("Touch")->gameObject;
        touch = touchObject->GetComponent<TouchControls>();
        h->Step();
    }
    void TearDown() override {
        h->world.DestroyAll();
        h->world.RemoveModule(ui.get());
        h->world.RemoveModule(input.get());
        ui.reset();
        input.reset();
        h.reset();
        InputInject::ResetAll();
        log::SetQuiet(false);
    }

    // True when the save file was written since the last call (the file is removed each time).
    bool ConsumeSave() {
        const std::filesystem::path file = temp.Path() / "Dados.qz";
        const bool saved = std::filesystem::exists(file);
        std::filesystem::remove(file);
        return saved;
    }
    Data& data() { return Database::data; }

    GameObject* Child(const std::string& path) const {
        Transform* t = touchObject->transform.Find(path);
        return t ? t->gameObject : nullptr;
    }
    Color ColorOf(const std::string& path) const { return Child(path)->GetComponent<Graphic>()->color; }
    Vec2 ScreenCentre(const std::string& path) const {
        return Child(path)->GetComponent<RectTransform>()->ScreenRect().Center();
    }
    // A finger pressing an on-screen control for three frames (so a physics step sees it held).
    void Tap(const std::string& path, int finger = 0) {
        const Vec2 p = ScreenCentre(path);
        InputInject::TouchDown(finger, p);
        h->Step(3);
        InputInject::TouchUp(finger, p);
        h->Step();
    }
    int SiblingIndex(const std::string& name) const { return Child(name)->transform.GetSiblingIndex(); }

    static Color C1(float a) { return {Constants::c1Red, Constants::c1Green, Constants::c1Blue, a}; }
    static Color C2(float a) { return {Constants::c2Red, Constants::c2Green, Constants::c2Blue, a}; }

    TempDir temp;
    std::unique_ptr<Harness> h;
    std::unique_ptr<InputModule> input;
    std::unique_ptr<UiModule> ui;
    GameObject* manager = nullptr;
    InputManager* im = nullptr;
    GameObject* touchObject = nullptr;
    TouchControls* touch = nullptr;
};

}  // namespace kal::test
