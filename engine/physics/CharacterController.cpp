// The character capsule's Move: collide-and-slide on Bullet's convex sweeps, in three phases:
// up (jump part of the displacement, then the step height), across (sliding along walls; slopes
// steeper than the limit count as walls), down (the fall part plus the step height taken up, so
// the capsule settles on a step or on the ground it walked over). A short probe below decides
// whether it stands on ground.
//
// Sections: the component · the sweeps
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace kal {

// ---- the component ------------------------------------------------------------------------------

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    // Only height and radius get a range here. The other limits are applied at use: Mover clamps
    // skinWidth and slopeLimit, and MoveCharacter treats a negative stepOffset as 0.
    t.Field<Vec3>("center", &CharacterController::center)
        .Field("height", &CharacterController::height, FieldRange{0.01, 1000})
        .Field("radius", &CharacterController::radius, FieldRange{0.01, 100})
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth);
}

int CharacterController::Move(const Vec3& displacement) {
    const float dt = Time::deltaTime;
    Vec3 d = displacement;
    // One bad component cancels the whole displacement, so NaN or infinity never reaches the
    // transform or the sweeps.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) d = Vec3(0);
    PhysicsWorld* p = PhysicsWorld::Current();
    // Without a physics world, or while not registered in it, the object moves the full distance,
    // touches nothing and is never grounded.
    if (!p || !state) {
        transform->Translate(d);
        grounded_ = false;
        flags_ = CollisionNone;
        velocity_ = dt > 0 ? d / dt : Vec3(0);
        return flags_;
    }
    PhysicsWorldImpl& impl = p->Impl();
    // Takes in poses that code has changed since the last step, so the sweeps meet the other
    // colliders where their objects are now.
    impl.SyncFromTransforms();
    const Vec3 before = transform->Position();
    bool grounded = false;
    flags_ = impl.MoveCharacter(*this, *state, d, grounded);
    grounded_ = grounded;
    // Measured from the distance really covered, not the one asked for: a displacement of 0.1 cut
    // to 0.05 by a wall at dt 0.02 gives 2.5 units per second. A zero dt gives zero instead of a
    // division.
    velocity_ = dt > 0 ? (transform->Position() - before) / dt : Vec3(0);
    return flags_;
}

// ---- the sweeps ---------------------------------------------------------------------------------

namespace {

struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0, 1, 0};
    Vec3 point{0, 0, 0};
};

// Keeps the nearest hit that really blocks the motion. self, impl and dir have no defaults and
// must be set before the sweep; dir is the unit direction of travel.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    const PhysicsWorldImpl* impl;
    btVector3 dir;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* m_hitCollisionObject = nullptr;

    // Replaces Bullet's group and mask test: everything is a candidate except the capsule itself
    // and objects without contact response.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return obj != self && obj->hasContactResponse();
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Bullet may report the normal in the hit object's frame; it is rotated into world space
        // before the comparison with dir. Walking along (1, 0, 0) on a floor with normal (0, 1, 0)
        // gives a dot product of 0, so the floor does not stop the capsule.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move along or away from do not stop us (we may rest within the skin).
        if (n.dot(dir) >= -1e-3f) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (!ColliderUsable(impl->ColliderOf(r.m_hitCollisionObject, nullptr, child))) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_hitCollisionObject = r.m_hitCollisionObject;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Finds the single deepest overlap and the world-space push that undoes it. Depenetrate calls it
// repeatedly, so each pass deals with one contact.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const PhysicsWorldImpl* impl;
    float deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return obj != self && obj->hasContactResponse();
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet's distance is negative for overlapping shapes. As deepest starts at 0, contacts
        // that merely touch or have a gap are passed over.
        const float depth = -cp.getDistance();
        if (depth <= deepest) return 0;
        // The capsule can be either side of the pair, which decides both the index to look up and
        // the sign of the push.
        const bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        if (!ColliderUsable(
                impl->ColliderOf(other->getCollisionObject(), other->getCollisionShape(), selfFirst ? index1 : index0)))
            return 0;
        deepest = depth;
        // The normal on B points from B towards A.
        push = (selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
        return 0;
    }
};

// Carries one Move through its phases. pos is the capsule's centre in world space and must be set
// first; the phases change it, while the collision object itself follows only in Place. flags
// gathers contacts over all phases, and only Down sets grounded.
class Mover {
public:
    Mover(PhysicsWorldImpl& impl, CharacterController& cc, ColliderState& cs)
        : impl_(impl), cs_(cs), shape_(static_cast<btConvexShape*>(cs.shape.get())) {
        skin_ = std::clamp(cc.skinWidth, 0.001f, 0.2f);
        // The normal of a slope at angle a has y = cos a, so a 45 degree limit gives about 0.707.
        // The small allowance keeps a slope exactly at the limit walkable.
        minGroundY_ = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * math::kDeg2Rad) - 1e-4f;
    }

    Vec3 pos;
    int flags = CollisionNone;
    bool grounded = false;

    SweepHit Sweep(const Vec3& delta) {
        SweepHit h;
        const float len = glm::length(delta);
        // Too short to normalise; reported as no hit.
        if (len < 1e-7f) return h;
        SweepCallback cb;
        cb.self = cs_.object.get();
        cb.impl = &impl_;
        cb.dir = ToBt(delta / len);
        // No rotation, so the capsule stays upright however the object is turned.
        const btQuaternion q(0, 0, 0, 1);
        impl_.dynamics.convexSweepTest(shape_, btTransform(q, ToBt(pos)), btTransform(q, ToBt(pos + delta)), cb);
        if (cb.m_hitCollisionObject) {
            h.hit = true;
            h.fraction = cb.m_closestHitFraction;
            h.normal = glm::normalize(FromBt(cb.normal));
            h.point = FromBt(cb.point);
        }
        return h;
    }

    void Depenetrate() {
        for (int i = 0; i < 4; ++i) {
            // The contact test reads the object's own transform, so it has to be moved to pos
            // before each pass.
            Place();
            PenetrationCallback cb;
            cb.self = cs_.object.get();
            cb.impl = &impl_;
            impl_.dynamics.contactTest(cs_.object.get(), cb);
            if (cb.deepest < 1e-4f) break;
            pos += FromBt(cb.push) * 1.01f;
        }
    }

    // Moves straight up; returns how far it got.
    float Up(float dist) {
        if (dist <= 0) return 0;
        const SweepHit h = Sweep(Vec3(0, dist, 0));
        float moved = dist;
        if (h.hit) {
            // Stops a skin width short: a rise of 0.3 hit at fraction 0.5 with a skin of 0.02
            // moves 0.13. The clamp prevents a backward move when the gap is already smaller than
            // the skin.
            moved = std::clamp(h.fraction * dist - skin_, 0.0f, dist);
            flags |= CollisionAbove;
        }
        pos.y += moved;
        return moved;
    }

    void Across(Vec3 delta) {
        // Up to four surfaces are handled, enough to slide out of corners; what is left after that
        // is dropped.
        for (int i = 0; i < 4 && glm::length(delta) > 1e-6f; ++i) {
            const float len = glm::length(delta);
            const Vec3 dir = delta / len;
            const SweepHit h = Sweep(delta);
            if (!h.hit) {
                pos += delta;
                return;
            }
            const float travel = std::clamp(h.fraction * len - skin_, 0.0f, len);
            pos += dir * travel;
            Vec3 n = h.normal;
            if (n.y < minGroundY_) {
                // Too steep to walk up, or a ceiling: a wall.
                n.y = 0;
                // A level ceiling has no sideways part to slide along, so the motion ends here.
                if (glm::length(n) < 1e-4f) return;
                n = glm::normalize(n);
                flags |= CollisionSides;
            }
            // Removes the part of the remaining motion that runs into the surface. A rest of (0.1,
            // 0, 0.1) against a wall with normal (-1, 0, 0) becomes (0, 0, 0.1). On a walkable
            // slope the normal keeps its y, so the result also climbs.
            Vec3 rest = dir * (len - travel);
            delta = rest - n * glm::dot(rest, n);
        }
    }

    void Down(float dist) {
        // The capsule rests a skin width above ground, so the first sweep looks further than it
        // moves. With dist 0 and skin 0.02 it reaches 0.04; ground at 0.02 is hit at fraction 0.5,
        // travel is 0, and the capsule is still grounded.
        const float probe = 2 * skin_;
        Vec3 delta(0, -dist, 0);
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(delta);
            const bool first = i == 0;
            if (!first && len < 1e-6f) return;
            const Vec3 dir = len > 1e-7f ? delta / len : Vec3(0, -1, 0);
            const float reach = len + (first ? probe : 0.0f);
            const SweepHit h = Sweep(dir * reach);
            if (!h.hit) {
                // Moves by delta, not by reach, so the probe never adds to the fall.
                pos += delta;
                return;
            }
            const float travel = std::clamp(h.fraction * reach - skin_, 0.0f, len);
            pos += dir * travel;
            if (h.normal.y >= minGroundY_) {
                grounded = true;
                flags |= CollisionBelow;
                return;
            }
            // Resting on the edge of a step counts as ground when the top beyond the edge does.
            if (OnWalkableEdge(h.point)) {
                grounded = true;
                flags |= CollisionBelow;
                return;
            }
            // Too steep to stand on: slide down along it.
            flags |= CollisionSides;
            const Vec3 rest = dir * (len - travel);
            // A fall of (0, -1, 0) on a 60 degree slope with normal (0.866, 0.5, 0) turns into
            // (0.433, -0.75, 0). The next pass may then find ground to stand on.
            delta = rest - h.normal * glm::dot(rest, h.normal);
        }
    }

    // Probes just past a contact point, away from the capsule's axis: a walkable surface there
    // (a step's top face) makes the contact an edge to stand on rather than a slope.
    bool OnWalkableEdge(const Vec3& point) {
        Vec3 out(point.x - pos.x, 0, point.z - pos.z);
        // A contact straight below the axis has no outward direction to probe.
        if (glm::length(out) < 1e-4f) return false;
        out = glm::normalize(out) * 0.02f;
        // The ray runs from 0.05 above to 0.05 below a point 0.02 beyond the contact, so only a
        // surface close to the contact's height counts.
        const Vec3 from = point + out + Vec3(0, 0.05f, 0), to = point + out - Vec3(0, 0.05f, 0);
        btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
        cb.m_collisionFilterGroup = kGroupCharacter;
        cb.m_collisionFilterMask = kGroupStatic | kGroupDynamic | kGroupKinematicBody;
        impl_.dynamics.rayTest(ToBt(from), ToBt(to), cb);
        return cb.hasHit() && FromBt(cb.m_hitNormalWorld).y >= minGroundY_;
    }

    void Place() {
        cs_.object->setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), ToBt(pos)));
        // Refreshes the bounds in the broadphase, which would otherwise look for contacts around
        // the old place.
        impl_.dynamics.updateSingleAabb(cs_.object.get());
    }

private:
    PhysicsWorldImpl& impl_;
    ColliderState& cs_;
    btConvexShape* shape_;
    float skin_;
    float minGroundY_;
};

}  // namespace

int PhysicsWorldImpl::MoveCharacter(CharacterController& cc, ColliderState& cs, const Vec3& displacement,
                                    bool& grounded) {
    Mover m(*this, cc, cs);
    const Vec3 start = cc.transform->TransformPoint(cc.center);
    m.pos = start;
    m.Depenetrate();
    const Vec3 across(displacement.x, 0, displacement.z);
    // The step lift is used only when there is horizontal motion; standing still or jumping
    // straight up does not raise the capsule by it.
    const float stepUp = glm::length(across) > 1e-6f ? std::max(cc.stepOffset, 0.0f) : 0.0f;
    const float rise = std::max(displacement.y, 0.0f);
    const float moved = m.Up(rise + stepUp);
    // The jump gets its share first. With rise 0.1, step 0.3 and a ceiling that allows 0.25,
    // stepUsed is 0.15, and Down gives back just that, leaving the jump's 0.1.
    const float stepUsed = std::max(moved - rise, 0.0f);
    m.Across(across);
    m.Down(stepUsed + std::max(-displacement.y, 0.0f));
    m.Place();
    grounded = m.grounded;
    // Applies the difference, since pos is the capsule's centre and not the object's position; the
    // push out of overlaps is included.
    cc.transform->Translate(m.pos - start);
    // Read after Translate, so that it matches the pose Place has already given the collision
    // object.
    cs.version = cc.transform->WorldVersion();
    return m.flags;
}

}  // namespace kal
