// A vehicle for tests of components that reach vehicles through the Vehicle interface: it records
// what was asked of it and moves only when told.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/common/Vehicle.h"

namespace kal::test {

class FakeVehicle : public Component, public Vehicle {
public:
    const TypeInfo& Type() const override { return TypeOf<FakeVehicle>(); }
    static void Describe(TypeBuilder<FakeVehicle>&) {}

    int state = 0;
    bool control = true;
    bool sounds = true;
    float velocity = 0;
    std::vector<std::string> calls;  // protocol operations in the order they were asked

    Component& Self() override { return *this; }
    int State() const override { return state; }
    bool Control() const override { return control; }
    void SetControl(bool on) override { control = on; }
    float ForwardVelocity() const override { return velocity; }
    void SetEngineSounds(bool on) override { sounds = on; }
    void SetState0() override { calls.push_back("SetState0"), state = 0; }
    void SetState1() override { calls.push_back("SetState1"), state = 1; }
    void FirstPerson() override { calls.push_back("FirstPerson"); }
    void ThirdPerson() override { calls.push_back("ThirdPerson"); }
    void CameraFree() override { calls.push_back("CameraFree"); }
    void ResetPosition() override { calls.push_back("ResetPosition"); }
};

}  // namespace kal::test
