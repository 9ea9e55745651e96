// A small world for the on-foot player and doors: flat ground, a raised platform, the main camera,
// the input service (its own frame step switched off, so a test writes the unified state
// directly), touch controls that record what they are sent, and the real "Player" template.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"
#include "support/Harness.h"

namespace kal::test {

// Stands in for the touch controls: keeps every message, with its text after a ":".
class TouchRecorder : public Component {
    KAL_COMPONENT(TouchRecorder)
public:
    std::vector<std::string> got;
    void ShowButton8() { got.push_back("ShowButton8"); }
    void BlinkButton8() { got.push_back("BlinkButton8"); }
    void HideButton8() { got.push_back("HideButton8"); }
    void SaveButton8(const std::string& kind) { got.push_back("SaveButton8:" + kind); }
    bool Got(const std::string& m) const { return std::find(got.begin(), got.end(), m) != got.end(); }
    static void Describe(TypeBuilder<TouchRecorder>& t) {
        t.Method("ShowButton8", &TouchRecorder::ShowButton8)
            .Method("BlinkButton8", &TouchRecorder::BlinkButton8)
            .Method("HideButton8", &TouchRecorder::HideButton8)
            .Method("SaveButton8", &TouchRecorder::SaveButton8);
    }
};

inline std::string ReadAsset(const std::string& rel) {
    std::ifstream in(Assets::DefaultDir() + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlayerWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    PlayerWorld() {
        RegisterAllComponents();
        RegisterComponent<TouchRecorder>();
        savedData = Database::data;
        Database::data = Data{};
        h.assets.AddTemplate(ReadAsset("templates/vehicles/Player.json"), "Player.json");
        Box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        // A platform 2 units high from z 20 to 40.
        Box("Platform", {0, 1, 30}, {20, 2, 20});
        cam = h.world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        GameObject* im = h.world.CreateObject("InputManager");
        input = im->AddComponent<InputManager>();
        input->SetEnabled(false);
    }
    ~PlayerWorld() {
        h.world.DestroyAll();
        Database::data = savedData;
    }

    GameObject* Box(const std::string& name, Vec3 centre, Vec3 size, bool trigger = false) {
        GameObject* go = h.world.CreateObject(name);
        go->transform.SetPosition(centre);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }

    Player* SpawnPlayer(Vec3 at, float yaw = 0) {
        playerObject = h.world.Instantiate(*h.assets.FindTemplate("Player"), at, math::Euler(0, yaw, 0));
        playerObject->name = "Player";
        player = playerObject->GetComponent<Player>();
        capsule = playerObject->GetComponent<CharacterController>();
        return player;
    }

    TouchRecorder* AddTouch() { return h.world.CreateObject("Touch")->AddComponent<TouchRecorder>(); }

    // Steps until the capsule stands on ground; false if it never does.
    bool Settle() {
        for (int i = 0; i < 240; ++i) {
            Step();
            if (capsule->IsGrounded()) {
                Step(5);
                return capsule->IsGrounded();
            }
        }
        return false;
    }

    void Step(int frames = 1) { h.Step(frames, kDt); }
    // One frame with button 8 gone down.
    void PressButton8() {
        input->button8Down = true;
        Step();
        input->button8Down = false;
    }
    Vec3 Position() const { return playerObject->transform.Position(); }

    Harness h;
    PhysicsWorld physics{h.world};
    Data savedData;
    GameObject* cam = nullptr;
    InputManager* input = nullptr;
    GameObject* playerObject = nullptr;
    Player* player = nullptr;
    CharacterController* capsule = nullptr;
};

}  // namespace kal::test
