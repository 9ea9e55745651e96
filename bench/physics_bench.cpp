// One physics step of a city-like world: 1,000 static boxes, 7 four-wheel bodies driving about,
// one walking capsule and 30 trigger volumes. Budget: under 0.5 ms per step.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kal {
namespace {

// The world is built entirely in the constructor. Members are destroyed in reverse order, so
// physics goes before the world it refers to; both benchmarks therefore call DestroyAll while
// physics still exists.
struct City {
    World world;
    PhysicsWorld physics{world};
    std::vector<Rigidbody*> cars;
    CharacterController* walker = nullptr;

    City() {
        RegisterPhysicsComponents();
        Box("Ground", Vec3(0, -0.5f, 0), Vec3(800, 1, 800), false);
        // Buildings on a grid of blocks, streets between them.
        for (int i = 0; i < 999; ++i) {
            // Blocks are 16 apart and buildings 8 wide, which leaves streets 8 wide. For i = 41, x
            // is -304 and z is -184; the height is 22, and centring the box at 11 stands it on the
            // ground at y = 0.
            const float x = static_cast<float>(i % 40) * 16 - 320, z = static_cast<float>(i / 40) * 16 - 200;
            const float height = 4 + static_cast<float>(i % 7) * 3;
            Box("Building", Vec3(x, height / 2, z), Vec3(8, height, 8), false);
        }
        for (int i = 0; i < 30; ++i)
            Box("Address", Vec3(static_cast<float>(i) * 16 - 312, 1, -192), Vec3(3, 2, 3), true);
        // The cars start on the crossings at z = -192, inside the first seven Address triggers.
        for (int i = 0; i < 7; ++i) cars.push_back(Car(Vec3(static_cast<float>(i) * 16 - 312, 0.55f, -200 + 8)));
        GameObject* p = world.CreateObject("Player");
        p->transform.SetPosition(Vec3(-300, 1.02f, -190));
        walker = p->AddComponent<CharacterController>();
        walker->height = 1.8f;
        walker->radius = 0.4f;
    }

    void Box(const char* name, const Vec3& pos, const Vec3& size, bool trigger) {
        GameObject* go = world.CreateObject(name);
        go->transform.SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
    }

    Rigidbody* Car(const Vec3& pos) {
        GameObject* go = world.CreateObject("Car");
        go->transform.SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = Vec3(1.6f, 0.5f, 3.5f);
        // A second, larger box around the solid one, so each car also brings a moving trigger.
        auto* trigger = go->AddComponent<BoxCollider>();
        trigger->size = Vec3(2, 1.5f, 4);
        trigger->isTrigger = true;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 200;
        // Just below the solid box, whose underside is at -0.25, so that the car resists tipping
        // while it turns.
        rb->SetCenterOfMass(Vec3(0, -0.3f, 0));
        const float xs[] = {-0.8f, 0.8f, -0.8f, 0.8f}, zs[] = {1.3f, 1.3f, -1.3f, -1.3f};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = world.CreateObject("Wheel", &go->transform);
            w->transform.SetLocalPosition(Vec3(xs[i], -0.1f, zs[i]));
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.3f;
            wc->suspensionDistance = 0.2f;
            wc->spring = 20000;
            wc->damper = 2000;
            // The rear pair drives and the front pair steers. Both values are set once and hold,
            // so the cars keep moving without input.
            if (i >= 2) wc->motorTorque = 300;
            if (i < 2) wc->steerAngle = 5;
        }
        return rb;
    }
};

void BM_PhysicsStepCity(benchmark::State& state) {
    auto city = std::make_unique<City>();
    // One simulated second, so that the drop onto the suspension is not timed.
    for (int i = 0; i < 50; ++i) city->physics.FixedStep(0.02f);
    Time::deltaTime = 0.02f;
    for (auto _ : state) {
        // The small downward part keeps the walker pressed to the ground.
        city->walker->Move(Vec3(0.05f, -0.05f, 0));
        city->physics.FixedStep(0.02f);
    }
    // Read before DestroyAll, because cars holds plain pointers into the world's objects.
    benchmark::DoNotOptimize(city->cars[0]->Velocity());
    city->world.DestroyAll();
}
BENCHMARK(BM_PhysicsStepCity)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    auto city = std::make_unique<City>();
    city->physics.FixedStep(0.02f);
    RaycastHit hit;
    for (auto _ : state) {
        // Nothing moves between casts. The first building in the ray's path is the one centred at
        // x = -272, z = -184, whose side it meets at x = -276, about 24 units along.
        benchmark::DoNotOptimize(Physics::Raycast(Vec3(-300, 1, -190), Vec3(1, 0, 0.1f), 100, hit));
    }
    city->world.DestroyAll();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
