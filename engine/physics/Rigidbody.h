// A dynamic (or kinematic) rigid body. Its colliders are the enabled colliders on its object and
// below it (down to the next Rigidbody); without any it still moves but touches nothing.
//
// Fields may be set from scene data or by code at any time; the step takes the new values.
// Velocities are world-space (units/s, radians/s). Reading them before the body is enabled returns
// what was last set. Setting the object's transform teleports the body (velocity kept).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

struct BodyState;

// Rotation locks act about the body's own axes; the position lock in world space.
enum class RigidbodyConstraints {
    None,
    FreezeRotationZ,  // roll blocked: no turning about the body's own Z (forward) axis
    FreezeRotation,   // no rotation at all
    FreezeAll,        // neither rotation nor movement (code may still place it)
};

// A centre of mass that is either computed from the colliders or given (by data or code).
struct CenterOfMassSetting {
    Vec3 value{0, 0, 0};
    bool given = false;
};

enum class ForceMode {
    Force,           // N, applied over the step
    Impulse,         // N·s, at once
    VelocityChange,  // units/s, at once, ignoring mass
    Acceleration,    // units/s², over the step, ignoring mass
};

class Rigidbody : public Component {
    KAL_COMPONENT(Rigidbody)
    float mass = 1;
    // Linear drag: each step the velocity is scaled by 1 / (1 + drag·dt). Same for angularDrag.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by code (transform or MovePosition); pushes dynamic bodies, is never pushed.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Centre of mass in the object's own frame. Until given (field "centerOfMass" in scene data, or
    // SetCenterOfMass), it is the volume centre of the solid box colliders (the object's origin
    // when there are none).
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Kinematic: moves there during the next step, carrying what it pushes. Dynamic: teleports.
    void MovePosition(const Vec3& position);

    // At rest and left out of the step until something touches or moves it.
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Rigidbody>& t);

    BodyState* state = nullptr;  // owned by the physics world while registered

private:
    friend struct PhysicsWorldImpl;
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
    CenterOfMassSetting centerOfMass_;
};

const char* ToString(RigidbodyConstraints c);
bool ParseRigidbodyConstraints(const std::string& text, RigidbodyConstraints& out);

// Scene data writes constraints by name: "None", "FreezeRotationZ", "FreezeRotation", "FreezeAll".
template <>
struct FieldCodec<RigidbodyConstraints> {
    static const char* Name() { return "rigidbody constraints"; }
    static std::string Read(const Json& v, RigidbodyConstraints& out, FieldContext&);
};

// Scene data gives a centre of mass as a vector3; giving one turns the automatic centre off.
template <>
struct FieldCodec<CenterOfMassSetting> {
    static const char* Name() { return "vector3"; }
    static std::string Read(const Json& v, CenterOfMassSetting& out, FieldContext& ctx);
};

}  // namespace kal
