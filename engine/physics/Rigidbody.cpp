/*
 * Connects a component's settings to a Bullet rigid body held in `state`. Enabling and disabling
 * register and remove the component with the current physics world, if there is one. While `state`
 * is null, getters answer from stored values, velocity setters only store, and forces are dropped.
 * Once it is set, calls go to the Bullet body or leave flags and targets in `state`. The codecs
 * and Describe let scene data fill the same fields.
 */
#include "engine/physics/Rigidbody.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace kal {

namespace {
// Indexed by the enum's numeric value, so the order must match RigidbodyConstraints. A new value
// also needs the parse loop's bound of 4 and the codec's error text extended.
constexpr const char* kConstraintNames[] = {"None", "FreezeRotationZ", "FreezeRotation", "FreezeAll"};
}

const char* ToString(RigidbodyConstraints c) { return kConstraintNames[static_cast<int>(c)]; }

bool ParseRigidbodyConstraints(const std::string& text, RigidbodyConstraints& out) {
    for (int i = 0; i < 4; ++i)
        if (text == kConstraintNames[i]) {
            out = static_cast<RigidbodyConstraints>(i);
            return true;
        }
    return false;
}

std::string FieldCodec<RigidbodyConstraints>::Read(const Json& v, RigidbodyConstraints& out, FieldContext&) {
    // The type test comes first because get<std::string>() throws on non-string JSON.
    if (!v.is_string() || !ParseRigidbodyConstraints(v.get<std::string>(), out))
        return "expected \"None\", \"FreezeRotationZ\", \"FreezeRotation\" or \"FreezeAll\"";
    return {};
}

std::string FieldCodec<CenterOfMassSetting>::Read(const Json& v, CenterOfMassSetting& out, FieldContext& ctx) {
    std::string e = FieldCodec<Vec3>::Read(v, out.value, ctx);
    // Set only after a successful read, so a rejected value does not turn the automatic centre
    // off.
    if (e.empty()) out.given = true;
    return e;
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass, FieldRange{0.001, 1e6})
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("centerOfMass", &Rigidbody::centerOfMass_);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().RemoveBody(this);
}

Vec3 Rigidbody::CenterOfMass() const { return state ? state->com : centerOfMass_.value; }

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    centerOfMass_ = {local, true};
    // state->com is not touched here, so CenterOfMass() on a registered body keeps returning the
    // old centre until com is refreshed.
    if (state) state->shapeDirty = true;
}

Vec3 Rigidbody::Velocity() const { return state ? FromBt(state->body->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(const Vec3& v) {
    // Stored before the early return, so a value set without a body, or on a kinematic one, is
    // kept.
    pendingVelocity_ = v;
    if (!state || isKinematic) return;
    // setLinearVelocity does not apply the linear factor itself; multiplying per axis keeps locked
    // axes at zero.
    state->body->setLinearVelocity(ToBt(v) * state->body->getLinearFactor());
    state->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return state ? FromBt(state->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    pendingAngularVelocity_ = w;
    if (!state || isKinematic) return;
    state->body->setAngularVelocity(ToBt(w) * state->body->getAngularFactor());
    state->body->activate(true);
}

namespace {
// The impulse (or velocity change) a force of the given mode gives in one fixed step.
btVector3 ToImpulse(const btRigidBody& b, const Vec3& f, ForceMode mode) {
    const float dt = Time::fixedDeltaTime;
    // Bullet gives immovable bodies an inverse mass of 0; mapping that to 0 avoids dividing by
    // zero.
    const float m = b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force: return ToBt(f) * dt;
        case ForceMode::Impulse: return ToBt(f);
        // Multiplying by mass cancels Bullet's later division: with mass 2, a change of 3 becomes
        // impulse 6, which adds 3 to the velocity.
        case ForceMode::VelocityChange: return ToBt(f) * m;
        case ForceMode::Acceleration: return ToBt(f) * (m * dt);
    }
    return btVector3(0, 0, 0);
}
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!state || isKinematic) return;
    state->body->applyCentralImpulse(ToImpulse(*state->body, force, mode));
    state->body->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!state || isKinematic) return;
    btRigidBody& b = *state->body;
    const float dt = Time::fixedDeltaTime;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b.applyTorqueImpulse(t * dt); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        // Writing the velocity directly bypasses the inertia tensor that applyTorqueImpulse would
        // apply. Only the added part is scaled by the angular factor.
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
        case ForceMode::Acceleration:
            b.setAngularVelocity(b.getAngularVelocity() + t * dt * b.getAngularFactor());
            break;
    }
    b.activate(true);
}

void Rigidbody::MovePosition(const Vec3& position) {
    if (!state) {
        transform->SetPosition(position);
        return;
    }
    // Captures the rotation only when no move is pending, so repeated calls replace the position
    // but keep the rotation target already held.
    if (!state->hasMoveTarget) state->moveRotation = transform->Rotation();
    state->movePosition = position;
    state->hasMoveTarget = true;
}

bool Rigidbody::IsSleeping() const { return state && !state->body->isActive(); }

}  // namespace kal
