// A suspended wheel on a Rigidbody (the nearest up the parent chain), cast as a ray each step.
//
// The wheel's object is the suspension mount: the ray goes down the object's own -Y from
// mount + center. The wheel centre travels from the mount (fully compressed) down to
// suspensionDistance below it (fully extended); it rests at targetPosition of that travel
// (1 fully extended, 0 fully compressed) under its share of the body's weight.
// Forward is the object's own +Z turned by steerAngle about its own +Y (positive turns right).
// The wheel's object is never moved; GetWorldPose gives where the visible wheel belongs.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Collider;
class Rigidbody;
struct WheelState;

// Grip against slip: up to extremumSlip the tyre grips with extremumValue; beyond, the grip falls
// linearly to asymptoteValue at asymptoteSlip and stays there; times stiffness. The friction force
// at most cancels the sliding, and never exceeds coefficient · load.
// Sideways slip is the sideways speed of the contact over its total speed (at least 1 unit/s);
// forward grip uses the extremum value (the wheel rolls, or is braked without locking).
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    float Evaluate(float slip) const;
};

struct WheelHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    Vec3 forwardDir{0, 0, 0};
    Vec3 sidewaysDir{0, 0, 0};
    float force = 0;  // suspension load, N
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    Collider* collider = nullptr;
};

// Scene data writes a curve as an object with any of the five member names.
template <>
struct FieldCodec<WheelFrictionCurve> {
    static const char* Name() { return "wheel friction curve"; }
    static std::string Read(const Json& v, WheelFrictionCurve& out, FieldContext&);
};

class WheelCollider : public Component {
    KAL_COMPONENT(WheelCollider)
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    Vec3 center{0, 0, 0};
    float spring = 35000;  // N per unit of travel
    float damper = 4500;   // N per unit/s of travel
    float targetPosition = 0.5f;
    // Torques in N·m; the force at the ground is torque / radius.
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;  // degrees
    // Rolling resistance: a force against the rolling of the wheel, this fraction of its load
    // (a free-rolling wheel slows down and comes to rest; it never pushes backwards).
    float rollingResistance = 0;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    // Touching ground in the last step.
    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    // Centre with the suspension's travel of the last step; rotation with steering and spin.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // Spin in revolutions per minute (free rolling from the ground speed).
    float Rpm() const;
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<WheelCollider>& t);

    WheelState* state = nullptr;  // owned by the physics world while registered
};

}  // namespace kal
