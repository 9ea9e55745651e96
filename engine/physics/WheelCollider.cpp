// Raycast wheels: suspension, drive, brake and tyre friction as impulses on the body before the
// step, solved a few rounds so that several wheels share the work (a braked car holds on a slope
// without creeping; four wheels together stop sideways sliding without overshooting).
//
// Sections: component · the wheel model
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace kal {

// ---- component ----------------------------------------------------------------------------------

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    float v;
    if (s <= extremumSlip) v = extremumValue;
    else if (s < asymptoteSlip)
        v = extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    else v = asymptoteValue;
    return std::max(v * stiffness, 0.0f);
}

std::string FieldCodec<WheelFrictionCurve>::Read(const Json& v, WheelFrictionCurve& out, FieldContext&) {
    if (!v.is_object())
        return "expected an object with extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness";
    WheelFrictionCurve c = out;
    for (const auto& [key, value] : v.items()) {
        float* slot = key == "extremumSlip"     ? &c.extremumSlip
                      : key == "extremumValue"  ? &c.extremumValue
                      : key == "asymptoteSlip"  ? &c.asymptoteSlip
                      : key == "asymptoteValue" ? &c.asymptoteValue
                      : key == "stiffness"      ? &c.stiffness
                                                : nullptr;
        if (!slot) return "unknown member \"" + key + "\"";
        if (!ReadFiniteFloat(value, *slot)) return "\"" + key + "\": expected a number within 3.4e38 either way";
    }
    out = c;
    return {};
}

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
    t.Field("radius", &WheelCollider::radius, FieldRange{0.01, 100})
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("center", &WheelCollider::center)
        .Field("spring", &WheelCollider::spring)
        .Field("damper", &WheelCollider::damper)
        .Field("targetPosition", &WheelCollider::targetPosition)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle)
        .Field("rollingResistance", &WheelCollider::rollingResistance)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

void WheelCollider::OnEnable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().AddWheel(this);
}

void WheelCollider::OnDisable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().RemoveWheel(this);
}

bool WheelCollider::IsGrounded() const { return state && state->grounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    hit = WheelHit{};
    if (!IsGrounded()) return false;
    hit.point = state->hitPoint;
    hit.normal = state->hitNormal;
    hit.forwardDir = state->forwardDir;
    hit.sidewaysDir = state->sidewaysDir;
    hit.force = state->load;
    hit.forwardSlip = state->forwardSlip;
    hit.sidewaysSlip = state->sidewaysSlip;
    hit.collider = ColliderUsable(state->hitCollider) ? state->hitCollider : nullptr;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const float travel = state && state->travelValid ? state->travel : std::max(suspensionDistance, 0.0f);
    position = transform->TransformPoint(center) - transform->Up() * travel;
    const float spin = state ? state->spinDegrees : 0.0f;
    rotation = glm::normalize(transform->Rotation() * math::Euler(0, steerAngle, 0) * math::Euler(spin, 0, 0));
}

float WheelCollider::Rpm() const { return state ? state->rpm : 0.0f; }

Rigidbody* WheelCollider::AttachedRigidbody() const { return state && state->body ? state->body->owner : nullptr; }

// ---- the wheel model ----------------------------------------------------------------------------

namespace {

struct RayIgnoringBody : btCollisionWorld::ClosestRayResultCallback, BoxRayHits {
    const btCollisionObject* ignore;
    const PhysicsWorldImpl* impl;
    Collider* collider = nullptr;
    RayIgnoringBody(const btVector3& a, const btVector3& b, const btCollisionObject* ig, const PhysicsWorldImpl* i)
        : ClosestRayResultCallback(a, b), ignore(ig), impl(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == ignore || !obj->hasContactResponse()) return false;
        // Boxes that do not move (the ground, kerbs, the city's blocks) are hit exactly here.
        return !RayOntoBoxes(obj, m_rayFromWorld, m_rayToWorld, *const_cast<RayIgnoringBody*>(this));
    }
    void Hit(const btCollisionObject* obj, Collider* c, float fraction, const btVector3& n) override {
        if (!ColliderUsable(c) || fraction >= m_closestHitFraction) return;
        collider = c;
        m_closestHitFraction = fraction;
        m_collisionObject = obj;
        m_hitNormalWorld = n;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl->ColliderOf(r.m_collisionObject, nullptr, child);
        if (!ColliderUsable(c)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Velocity of a body as the wheels change it within one step.
struct BodyVelocity {
    btRigidBody* body;
    btVector3 v, w;
    btVector3 PointVelocity(const btVector3& r) const { return v + w.cross(r); }
    float InverseMass(const btVector3& r, const btVector3& d) const {
        const btVector3 rd = r.cross(d);
        return body->getInvMass() + rd.dot(body->getInvInertiaTensorWorld() * rd);
    }
    void Apply(const btVector3& impulse, const btVector3& r) {
        v += impulse * body->getInvMass() * body->getLinearFactor();
        w += (body->getInvInertiaTensorWorld() * r.cross(impulse)) * body->getAngularFactor();
    }
};

constexpr float kTyreRollInfluence = 0.1f;

struct Contact {
    WheelState* ws = nullptr;
    btVector3 rHit, r, n, fwd, side;  // r: where tyre forces act
    float springForce = 0;            // N, without the damper
    float damper = 0;
    float normalImpulse = 0;  // N·s this step
    float sideLimit = 0;      // N·s per step
    float brakeLimit = 0;     // N·s per step, 0 when not braking
    float rollLimit = 0;      // N·s per step of rolling resistance
    float sideImpulse = 0, brakeImpulse = 0;
};

// The stages of one step of a body's wheels, in order.

// False when the body sleeps and no wheel drives it: the wheels must not pile impulses onto a
// velocity that is not being integrated. A driving wheel, or a brake let off, wakes it.
bool AwakeOrDriven(BodyState& bs) {
    btRigidBody* body = bs.body.get();
    bool awake = body->isActive();
    if (!awake) {
        for (WheelState* ws : bs.wheels)
            awake = awake || ws->owner->motorTorque != 0 || ws->owner->brakeTorque < ws->lastBrakeTorque;
        if (awake) body->activate(true);
    }
    for (WheelState* ws : bs.wheels) ws->lastBrakeTorque = ws->owner->brakeTorque;
    return awake;
}

// One contact per grounded wheel, with the spring force its UpdateWheel found.
std::vector<Contact> GroundContacts(const BodyState& bs, const btVector3& com) {
    std::vector<Contact> contacts;
    for (WheelState* ws : bs.wheels) {
        if (!ws->grounded) continue;
        WheelCollider* wc = ws->owner;
        Contact c;
        c.ws = ws;
        c.rHit = ToBt(ws->hitPoint) - com;
        // Tyre forces act at the contact raised most of the way to the centre of mass' height:
        // at ground level they would rock the body from wheel to wheel (roll and pitch).
        const btVector3 up = ToBt(wc->transform->Up());
        c.r = c.rHit - up * (c.rHit.dot(up) * (1.0f - kTyreRollInfluence));
        c.n = ToBt(ws->hitNormal);
        c.fwd = ToBt(ws->forwardDir);
        c.side = ToBt(ws->sidewaysDir);
        c.springForce = ws->load;
        c.damper = std::max(wc->damper, 0.0f);
        contacts.push_back(c);
    }
    return contacts;
}

// Suspension with an implicit damper: stable for any damper and body size.
void SolveSuspension(BodyVelocity& bv, std::vector<Contact>& contacts, float dt) {
    for (int iter = 0; iter < 8; ++iter) {
        for (Contact& c : contacts) {
            const float k = bv.InverseMass(c.rHit, c.n);
            const float vUp = bv.PointVelocity(c.rHit).dot(c.n);
            const float delta = (dt * (c.springForce - c.damper * vUp) - c.normalImpulse) / (1 + c.damper * dt * k);
            const float next = std::max(c.normalImpulse + delta, 0.0f);
            bv.Apply(c.n * (next - c.normalImpulse), c.rHit);
            c.normalImpulse = next;
        }
    }
}

// Applies the suspension, then the drive limited by grip; sets the brake and sideways limits
// and the slips the grip stage works with.
void ApplyLoadAndDrive(btRigidBody* body, BodyVelocity& bv, std::vector<Contact>& contacts, float dt) {
    for (Contact& c : contacts) {
        WheelState* ws = c.ws;
        WheelCollider* wc = ws->owner;
        body->applyImpulse(c.n * c.normalImpulse, c.rHit);
        ws->load = c.normalImpulse / dt;
        const float radius = std::max(wc->radius, 0.01f);
        const float grip = wc->forwardFriction.extremumValue * std::max(wc->forwardFriction.stiffness, 0.0f);
        const float maxLong = grip * ws->load;
        const float drive = std::clamp(wc->motorTorque / radius, -maxLong, maxLong);
        if (drive != 0) {
            const btVector3 jd = c.fwd * (drive * dt);
            body->applyImpulse(jd, c.r);
            bv.Apply(jd, c.r);
            body->activate(true);
        }
        c.brakeLimit = std::min(std::max(wc->brakeTorque, 0.0f) / radius, maxLong) * dt;
        c.rollLimit = std::max(wc->rollingResistance, 0.0f) * ws->load * dt;
        const btVector3 pv = bv.PointVelocity(c.r);
        const float vLong = pv.dot(c.fwd), vLat = pv.dot(c.side);
        const float speed = std::max(std::sqrt(vLong * vLong + vLat * vLat), 1.0f);
        ws->sidewaysSlip = vLat / speed;
        ws->forwardSlip = c.brakeLimit > 0 ? vLong / speed : 0.0f;
        c.sideLimit = wc->sidewaysFriction.Evaluate(ws->sidewaysSlip) * ws->load * dt;
    }
}

// Sideways grip, brakes and rolling resistance, solved together over all contacts, then applied
// to the body.
void SolveGrip(btRigidBody* body, BodyVelocity& bv, std::vector<Contact>& contacts) {
    for (int iter = 0; iter < 6; ++iter) {
        for (Contact& c : contacts) {
            {
                const float vLat = bv.PointVelocity(c.r).dot(c.side);
                const float k = bv.InverseMass(c.r, c.side);
                const float old = c.sideImpulse;
                c.sideImpulse = std::clamp(old - vLat / k, -c.sideLimit, c.sideLimit);
                bv.Apply(c.side * (c.sideImpulse - old), c.r);
            }
            if (c.brakeLimit + c.rollLimit > 0) {
                const float vLong = bv.PointVelocity(c.r).dot(c.fwd);
                const float k = bv.InverseMass(c.r, c.fwd);
                const float old = c.brakeImpulse;
                const float limit = c.brakeLimit + c.rollLimit;
                c.brakeImpulse = std::clamp(old - vLong / k, -limit, limit);
                bv.Apply(c.fwd * (c.brakeImpulse - old), c.r);
            }
        }
    }
    for (const Contact& c : contacts) body->applyImpulse(c.side * c.sideImpulse + c.fwd * c.brakeImpulse, c.r);
}

// Spin follows the ground speed at the contact; a wheel in the air slows down.
void SpinWheels(const BodyState& bs, const btVector3& com, float dt) {
    const btRigidBody* body = bs.body.get();
    for (WheelState* ws : bs.wheels) {
        WheelCollider* wc = ws->owner;
        const float radius = std::max(wc->radius, 0.01f);
        float vLong = 0;
        if (ws->grounded) {
            const btVector3 r = ToBt(ws->hitPoint) - com;
            vLong = (body->getLinearVelocity() + body->getAngularVelocity().cross(r)).dot(ToBt(ws->forwardDir));
            if (wc->brakeTorque > 0 && std::fabs(vLong) < 0.05f) vLong = 0;
            ws->rpm = vLong / radius * 60.0f / (2 * math::kPi);
        } else {
            ws->rpm *= 0.98f;
        }
        ws->spinDegrees = std::fmod(ws->spinDegrees + ws->rpm * 6.0f * dt, 360.0f);
    }
}

}  // namespace

void PhysicsWorldImpl::UpdateWheels(float dt) {
    for (auto& ws : wheels) UpdateWheel(*ws, dt);
    // Tyre forces per body, solved together.
    for (auto& bsPtr : bodies) {
        BodyState& bs = *bsPtr;
        if (bs.wheels.empty() || bs.owner->isKinematic || !AwakeOrDriven(bs)) continue;
        btRigidBody* body = bs.body.get();
        BodyVelocity bv{body, body->getLinearVelocity(), body->getAngularVelocity()};
        if (bs.owner->useGravity) bv.v += body->getGravity() * body->getLinearFactor() * dt;
        const btVector3 com = body->getCenterOfMassPosition();
        std::vector<Contact> contacts = GroundContacts(bs, com);
        SolveSuspension(bv, contacts, dt);
        ApplyLoadAndDrive(body, bv, contacts, dt);
        SolveGrip(body, bv, contacts);
        SpinWheels(bs, com, dt);
    }
}

// The suspension ray: where the ground is under the wheel. Cast after each step (so the pose
// and contact the game reads are current) and again before a step only if code moved the wheel.
void PhysicsWorldImpl::CastWheel(WheelState& ws) {
    WheelCollider* wc = ws.owner;
    const Transform* t = wc->transform;
    const float radius = std::max(wc->radius, 0.01f);
    const float travelMax = std::max(wc->suspensionDistance, 0.0f);
    const Vec3 mount = t->TransformPoint(wc->center);
    const Vec3 down = -t->Up();
    const btCollisionObject* self = ws.body ? ws.body->body.get() : nullptr;
    const btVector3 from = ToBt(mount), to = ToBt(mount + down * (travelMax + radius));
    RayIgnoringBody cb(from, to, self, this);
    dynamics.rayTest(from, to, cb);
    ws.castVersion = t->WorldVersion();
    ws.castValid = true;
    ws.travelValid = true;
    if (!cb.hasHit()) {
        ws.grounded = false;
        ws.load = 0;
        ws.travel = travelMax;
        ws.hitCollider = nullptr;
        return;
    }
    const float hitDist = cb.m_closestHitFraction * (travelMax + radius);
    ws.travel = std::clamp(hitDist - radius, 0.0f, travelMax);
    ws.grounded = true;
    ws.hitPoint = FromBt(cb.m_hitPointWorld);
    ws.hitNormal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    ws.hitCollider = cb.collider;
    UpdateWheelFrame(ws);
}

void PhysicsWorldImpl::UpdateWheelFrame(WheelState& ws) {
    if (!ws.grounded) return;
    const Transform* t = ws.owner->transform;
    const Vec3 wheelFwd = glm::normalize(t->Rotation() * (math::Euler(0, ws.owner->steerAngle, 0) * Vec3(0, 0, 1)));
    Vec3 fwd = wheelFwd - ws.hitNormal * glm::dot(wheelFwd, ws.hitNormal);
    if (glm::length(fwd) < 1e-4f) fwd = glm::cross(t->Right(), ws.hitNormal);
    ws.forwardDir = glm::normalize(fwd);
    ws.sidewaysDir = glm::normalize(glm::cross(ws.hitNormal, ws.forwardDir));
}

// The load: the wheel's share of the weight at rest, plus spring and damper about the rest point.
void PhysicsWorldImpl::UpdateWheel(WheelState& ws, float) {
    if (!ws.castValid || ws.castVersion != ws.owner->transform->WorldVersion()) CastWheel(ws);
    UpdateWheelFrame(ws);
    ws.load = 0;
    if (!ws.grounded || !ws.body || ws.body->owner->isKinematic) return;
    WheelCollider* wc = ws.owner;
    const float travelMax = std::max(wc->suspensionDistance, 0.0f);
    const Vec3 down = -wc->transform->Up();
    btRigidBody& body = *ws.body->body;
    const int wheelCount = std::max<int>(static_cast<int>(ws.body->wheels.size()), 1);
    const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
    const float sprung = mass / static_cast<float>(wheelCount);
    const float g = ws.body->owner->useGravity ? body.getGravity().length() : 0.0f;
    const float compression = travelMax - ws.travel;
    const float rest = (1.0f - std::clamp(wc->targetPosition, 0.0f, 1.0f)) * travelMax;
    // The damper is solved with the other wheels (UpdateWheels); this is the spring part.
    const float load = sprung * g * std::max(glm::dot(ws.hitNormal, -down), 0.0f) + wc->spring * (compression - rest);
    ws.load = std::max(load, 0.0f);
}

void PhysicsWorldImpl::CastWheelsAfterStep() {
    for (auto& ws : wheels) CastWheel(*ws);
}

}  // namespace kal
