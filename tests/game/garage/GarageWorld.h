// A small world for the garage and the shop: the player's world (flat ground, camera, the input
// service written directly by the test, touch controls that record their messages, the real
// "Player") with the real garage, shop, panel and motorbike templates, and the "SystemManager"
// root the panels open below. The player stands still unless a test moves it (no input source).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/BoxCollider.h"
#include "game/common/Vehicle.h"
#include "game/garage/GarageVehicle.h"
#include "game/save/Database.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {

// Stands in for the touch controls: keeps every message the garage and the shop send, with its
// text after a ":".
class TouchMessages : public Component {
    KAL_COMPONENT(TouchMessages)
public:
    std::vector<std::string> got;
    void Note(const std::string& m) { got.push_back(m); }
    void ShowAll() { Note("ShowAll"); }
    void HideAll() { Note("HideAll"); }
    void ShowButton8() { Note("ShowButton8"); }
    void BlinkButton8() { Note("BlinkButton8"); }
    void HideButton8() { Note("HideButton8"); }
    void SaveButton8(const std::string& kind) { Note("SaveButton8:" + kind); }
    bool Got(const std::string& m) const { return std::find(got.begin(), got.end(), m) != got.end(); }
    static void Describe(TypeBuilder<TouchMessages>& t) {
        t.Method("ShowAll", &TouchMessages::ShowAll)
            .Method("HideAll", &TouchMessages::HideAll)
            .Method("ShowButton8", &TouchMessages::ShowButton8)
            .Method("BlinkButton8", &TouchMessages::BlinkButton8)
            .Method("HideButton8", &TouchMessages::HideButton8)
            .Method("SaveButton8", &TouchMessages::SaveButton8);
    }
};

class GarageWorld : public PlayerWorld {
public:
    // Where the garage stands in this world; its entrance faces -Z, as in its own frame.
    static constexpr Vec3 kGarage{0, 0, -40};

    Assets disk{Assets::DefaultDir()};

    GarageWorld() {
        RegisterComponent<TouchMessages>();
        disk.AddTemplate(ReadAsset("templates/vehicles/Player.json"), "Player.json");
        for (const char* name : {"MT1", "MT2", "MT3", "BCM1", "CR1", "CR2", "CR3"})
            disk.AddTemplate(ReadAsset(std::string("templates/vehicles/") + name + ".json"),
                             std::string(name) + ".json");
        for (const char* name :
             {"GarageVehiclesPanelItem", "GarageVehiclesPanel", "ShopVehiclePanel", "ShopVehicleDeliveredPanel",
              "Garage1", "ShopVehicle1", "ShopVehicle2", "ShopVehicle5"})
            disk.AddTemplate(ReadAsset(std::string("templates/garage/") + name + ".json"), std::string(name) + ".json");
        h.world.SetAssets(&disk);
        systemManager = h.world.CreateObject("SystemManager");
        Database::data = Database::DefaultState(Database::kDefaultJson);
    }

    GameObject* PlaceGarage() {
        garage = h.world.Instantiate(*disk.FindTemplate("Garage1"), kGarage, math::Identity());
        garage->name = "Garage1";
        return garage;
    }
    GameObject* Child(const std::string& path) const {
        Transform* t = garage->transform.Find(path);
        return t ? t->gameObject : nullptr;
    }
    GarageVehicle* Stand() const { return Child("Vehicle")->GetComponent<GarageVehicle>(); }
    // A world point given in the garage's own frame.
    Vec3 InGarage(const Vec3& local) const { return garage->transform.TransformPoint(local); }

    // A parked motorbike from a template, under `name`.
    GameObject* Park(const std::string& templateName, const std::string& name, const Vec3& at) {
        GameObject* go =
            h.world.Instantiate(*disk.FindTemplate(templateName), at + Vec3(0, 0.698f, 0), math::Identity());
        go->name = name;
        return go;
    }
    // The player on foot moved to `at` (feet on the ground), one frame for the trigger events.
    void Go(const Vec3& at, int frames = 2) {
        playerObject->transform.SetPosition(at + Vec3(0, 1, 0));
        Step(frames);
    }
    TouchMessages* AddTouchMessages() { return h.world.CreateObject("Touch")->AddComponent<TouchMessages>(); }
    void Own(std::vector<MotorbikeData> owned) { Database::data.userMotorbikes = std::move(owned); }

    GameObject* systemManager = nullptr;
    GameObject* garage = nullptr;
};

}  // namespace kal::test
