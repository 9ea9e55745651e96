// A small world for riding and driving: the player's world (flat ground, camera, input service
// written directly by the test, the real "Player" template) plus the real motorbike and car
// templates. Frames are one physics step long (0.02 s), so "one step" in a test is one physics step
// of the vehicle. Spawn, Ride and RideSettled give a Motorbike unless asked for a Car.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/CarFPSCam.h"
#include "game/vehicles/CarTPSCam.h"
#include "game/vehicles/Motorbike.h"
#include "game/vehicles/MotorbikeFPSCam.h"
#include "game/vehicles/MotorbikeTPSCam.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {

class MotorbikeWorld : public PlayerWorld {
public:
    static constexpr float kStep = 0.02f;
    Assets disk{Assets::DefaultDir()};
    // An open place well away from the player world's platform.
    static constexpr Vec3 kOpen{-100, 0.698f, -100};

    MotorbikeWorld() {
        // The bikes' sounds are read from the asset directory, so this world uses scene data
        // that knows it.
        disk.AddTemplate(ReadAsset("templates/vehicles/Player.json"), "Player.json");
        for (const char* name :
             {"MT1", "MT2", "MT3", "BCM1", "MT001Delivery", "Motorbike2Delivery", "CR1", "CR2", "CR3", "car1Delivery"})
            disk.AddTemplate(ReadAsset(std::string("templates/vehicles/") + name + ".json"),
                             std::string(name) + ".json");
        h.world.SetAssets(&disk);
        input->inputType = InputManager::kKeyboard;
    }

    template <class V = Motorbike>
    V* Spawn(const std::string& templateName, Vec3 at = kOpen, float yaw = 0, const std::string& name = "") {
        GameObject* go = h.world.Instantiate(*disk.FindTemplate(templateName), at, math::Euler(0, yaw, 0));
        go->name = name.empty() ? templateName : name;
        // The vehicle alone: a delivery vehicle's job engine, with no address in this world, would
        // keep it from being driven (it has tests of its own).
        if (auto* depot = dynamic_cast<Component*>(go->GetComponent<VehicleDepot>())) h.world.Destroy(depot);
        return go->GetComponent<V>();
    }
    // Mounts the way the player does, with the real player standing beside the vehicle.
    template <class V = Motorbike>
    V* Ride(const std::string& templateName, Vec3 at = kOpen, float yaw = 0) {
        V* vehicle = Spawn<V>(templateName, at, yaw);
        SpawnPlayer(at + Vec3(3, 0.5f, 0));
        Step(2);
        player->getMotorbike = vehicle->Name();
        player->GetVehicle();
        return vehicle;
    }
    // Mounted, settled on its wheels and at rest.
    template <class V = Motorbike>
    V* RideSettled(const std::string& templateName, Vec3 at = kOpen, float yaw = 0) {
        V* vehicle = Ride<V>(templateName, at, yaw);
        Steps(75);
        return vehicle;
    }

    void Steps(int n) { h.Step(n, kStep); }
    // Forward speed along the vehicle's heading (Z), horizontal.
    static Vec3 Forward(const WheeledVehicle* b) { return b->transform->Forward(); }
    static void SetForwardSpeed(WheeledVehicle* b, float v) { b->rb->SetVelocity(Forward(b) * v); }
    Player* SpawnPlayer(Vec3 at, float yaw = 0) {
        playerObject = h.world.Instantiate(*disk.FindTemplate("Player"), at, math::Euler(0, yaw, 0));
        playerObject->name = "Player";
        player = playerObject->GetComponent<Player>();
        capsule = playerObject->GetComponent<CharacterController>();
        return player;
    }
    MotorbikeFPSCam* Fps() const { return cam->GetComponent<MotorbikeFPSCam>(); }
    MotorbikeTPSCam* Tps() const { return cam->GetComponent<MotorbikeTPSCam>(); }
    CarFPSCam* CarFps() const { return cam->GetComponent<CarFPSCam>(); }
    CarTPSCam* CarTps() const { return cam->GetComponent<CarTPSCam>(); }
};

}  // namespace kal::test
