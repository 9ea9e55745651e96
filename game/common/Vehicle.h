// The one way other components reach a vehicle, motorbike or car.
//
// Every vehicle component (`Motorbike`, `Car`) implements `Vehicle`; the shell, the input sources,
// the delivery engine, the garage and the shops use this interface and never the vehicle classes,
// their fields by name or casts to them. The documented field names (`state`, `control`,
// `motorcycleVelocity`, `sound1`, `sound2`) stay public fields of the vehicle classes; the methods
// here are the protocol over them.
//
// This folder is the bottom of game/: it includes nothing from game/ and may be included by all.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace kal {

class GameObject;

// The driving tuning every vehicle starts from when it wakes. One place for the values; the
// vehicle classes copy these into their public fields of the same names.
struct VehicleTuning {
    float maxBackwardVelocity = 1.5f;
    float maxMotorTorque = 1000;
    float maxReverseMotorTorque = 500;
    float maxBreakForce = 400;
    float maxSteeringAngle = 45;
    float minSteeringAngle = 15;
    float steeringAngleHandleVelocity = 30;
    float minSteeringForwardVelocity = 5;
    float maxLeftRightAngle = 30;
    float minLeftRightAngle = 10;
    float leftRightAngleHandleVelocity = 20;
    bool smoothJoystickLeftAxisX = true;
};

class Vehicle {
public:
    // Every vehicle is on a list while it exists, so that finding the ridden one (asked every
    // frame by the HUD and the touch controls) does not search every object of the world.
    Vehicle();
    Vehicle(const Vehicle&);
    Vehicle& operator=(const Vehicle&) = default;
    virtual ~Vehicle();

    // The vehicle component itself (for Invoke, its object, its transform).
    virtual Component& Self() = 0;

    virtual int State() const = 0;  // 0 parked, 1 ridden
    virtual bool Control() const = 0;
    // Control false fades the rider's input out (panels and the delivery hand-over cut it).
    virtual void SetControl(bool control) = 0;
    // Forward speed in the vehicle's own frame, units per second; negative backwards.
    virtual float ForwardVelocity() const = 0;
    // The engine and idle sounds (the pause panel switches them off and on).
    virtual void SetEngineSounds(bool on) = 0;

    // The state protocol: mount always works; dismount is refused unless at rest.
    virtual void SetState0() = 0;
    virtual void SetState1() = 0;
    virtual void FirstPerson() = 0;
    virtual void ThirdPerson() = 0;
    virtual void CameraFree() = 0;
    // Back to the depot (delivery vehicles) or to the spawn point.
    virtual void ResetPosition() = 0;

    // The ridden player: the child "Player" while ridden, else null.
    GameObject* Rider();

    // The vehicle component of an object (tag "Motorbike" or "Car"), or null.
    static Vehicle* Of(GameObject* object);
    // Every active vehicle of the current world, in the order they were made.
    static std::vector<Vehicle*> Active();
    // The last active vehicle of the current world (tag "Motorbike" or "Car", in the order the
    // vehicles were made) with state 1, or null.
    static Vehicle* Ridden();
};

// What a vehicle's ResetPosition hands over to when the vehicle has a depot (the delivery engine).
class VehicleDepot {
public:
    virtual ~VehicleDepot() = default;
    // Puts the vehicle back at its depot.
    virtual void ResetPosition() = 0;
};

}  // namespace kal
