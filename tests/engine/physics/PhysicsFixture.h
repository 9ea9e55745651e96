// A bare world with the physics module, and builders for the small scenes the tests use.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "support/Harness.h"

namespace kal::test {

// Runs a function in every FixedUpdate (before the physics step), like a game component would.
class FixedHook : public Component {
    KAL_COMPONENT(FixedHook)
    std::function<void()> fn;
    void FixedUpdate() override {
        if (fn) fn();
    }
    static void Describe(TypeBuilder<FixedHook>&) {}
};

// Writes "enter <object>" / "exit <object>" (the other collider's object) into a shared log,
// prefixed with the name of the object it sits on.
class TriggerLog : public Component {
    KAL_COMPONENT(TriggerLog)
    std::vector<std::string>* log = nullptr;
    std::function<void(Collider*)> onEnter;
    void OnTriggerEnter(Collider* other) override {
        if (log) log->push_back(Name() + " enter " + other->Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider* other) override {
        if (log) log->push_back(Name() + " exit " + other->Name());
    }
    static void Describe(TypeBuilder<TriggerLog>&) {}
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        Time::Reset();
        RegisterPhysicsComponents();
    }
    ~PhysicsTest() override { h.world.DestroyAll(); }

    Harness h;
    PhysicsWorld physics{h.world};

    GameObject* Object(const std::string& name, const Vec3& pos, const Vec3& euler = Vec3(0),
                       Transform* parent = nullptr) {
        GameObject* go = h.world.CreateObject(name, parent);
        if (parent) {
            go->transform.SetLocalPosition(pos);
            go->transform.SetLocalEulerAngles(euler);
        } else {
            go->transform.SetPosition(pos);
            go->transform.SetEulerAngles(euler);
        }
        return go;
    }
    BoxCollider* StaticBox(const std::string& name, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        GameObject* go = Object(name, pos, euler);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    // A flat floor whose top face lies at y = 0.
    BoxCollider* Ground(float half = 100) {
        return StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(2 * half, 1, 2 * half));
    }
    Rigidbody* DynamicBox(const std::string& name, const Vec3& pos, const Vec3& size, float mass = 1) {
        GameObject* go = Object(name, pos);
        go->AddComponent<BoxCollider>()->size = size;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    // One physics step per frame of 0.02 s.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) h.world.Step(Time::fixedDeltaTime);
    }
    void Seconds(float s) { Steps(static_cast<int>(s / Time::fixedDeltaTime + 0.5f)); }
};

}  // namespace kal::test
