// Ray casts and trigger events.
//
// Sections: hit ownership · ray casts · triggers
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace kal {

// ---- hit ownership ------------------------------------------------------------------------------

Collider* PhysicsWorldImpl::ColliderOf(const btCollisionObject* obj, const btCollisionShape* childShape,
                                       int childIndex) const {
    // Three kinds of object come in here. A collider with its own object is found through the
    // object's user pointer. Bodies and static groups name no collider there, so the child shape
    // has to tell, through the user pointer BuildShape gives it. An object of another kind gives
    // null.
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kKindCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kKindBody && obj->getUserIndex() != kKindStaticGroup) return nullptr;
    // Contact tests pass the touched shape, which settles it at once; ray casts pass null and rely
    // on the index below. A body without solid colliders holds just its placeholder sphere, which
    // has no user pointer, so both ways end in null and callers must expect that.
    if (childShape && childShape->getUserPointer()) return static_cast<Collider*>(childShape->getUserPointer());
    const auto* compound = static_cast<const btCompoundShape*>(obj->getCollisionShape());
    if (childIndex >= 0 && childIndex < compound->getNumChildShapes())
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    return nullptr;
}

bool IsSolidCollisionObject(const btCollisionObject* obj) { return obj->hasContactResponse(); }

namespace {

// The exact entry of the segment a..b (in the box's frame) into a box of half extents `half`.
bool SegmentEntersBox(const btVector3& half, const btVector3& a, const btVector3& b, float& fraction, int& axis,
                      bool& fromBelow) {
    // The box is the overlap of three slabs, one per axis. The segment is inside the box from the
    // latest slab entry to the earliest slab exit, both kept as fractions of its length. With half
    // extents of 1, a at x = -3 and b at x = 1, the x slab gives (-1 + 3) / 4 = 0.5 and (1 + 3) /
    // 4 = 1.
    const btVector3 d = b - a;
    double enter = -1e30, exit = 1e30;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        const double h = half[i], f = a[i], di = d[i];
        // A segment parallel to this slab has no crossing to divide for. It misses the box when it
        // runs outside the slab; inside, this axis sets no limit and the others decide.
        if (std::fabs(di) < 1e-12) {
            if (f < -h || f > h) return false;
            continue;
        }
        double t1 = (-h - f) / di, t2 = (h - f) / di;
        // Going down the axis, the segment meets the high face first, so the two crossings change
        // places to keep t1 as the entry.
        if (t1 > t2) std::swap(t1, t2);
        // The axis of the latest entry is the face the segment really comes through, and the
        // normal is made from it.
        if (t1 > enter) enter = t1, axis = i;
        exit = std::min(exit, t2);
    }
    // In turn: no axis had any length to go along, the start is inside the box or already beyond
    // its entry, the slabs are not crossed at the same time, or the box begins past the segment's
    // end. A start exactly on a face gives 0 and still counts.
    if (axis < 0 || enter < 0 || enter > exit || enter > 1) return false;
    fraction = static_cast<float>(enter);
    // Moving up the axis means entering by the low face, whose outward normal points down it.
    fromBelow = d[axis] > 0;
    return true;
}

// Tests one box child (or own box) of pose `t` and reports an entry to `out`.
void RayOntoBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& t, const btVector3& from,
                const btVector3& to, BoxRayHits& out) {
    // The margin lies inside the box: these are its full half extents.
    const btVector3 half = box.getHalfExtentsWithMargin();
    float fraction = 1;
    int axis = -1;
    bool fromBelow = false;
    // Both ends go into the box's frame, where the faces are square to the axes. A rigid transform
    // keeps ratios along a line, so the fraction found there holds in the world as well; the
    // normal has to be turned back.
    if (!SegmentEntersBox(half, t.invXform(from), t.invXform(to), fraction, axis, fromBelow)) return;
    btVector3 n(0, 0, 0);
    n[axis] = fromBelow ? -1 : 1;
    out.Hit(obj, static_cast<Collider*>(box.getUserPointer()), fraction, t.getBasis() * n);
}

// The boxes of a static group whose bounds the segment crosses (the compound's own tree).
struct GroupLeaves : btDbvt::ICollide {
    // The tree hands over a leaf when the segment may cross its bounds, and the leaf's number is
    // the child index in the compound. Those bounds are loose around a turned box, so Child still
    // runs the exact test.
    const btCollisionObject* obj;
    const btCompoundShape* compound;
    btVector3 from, to;
    BoxRayHits* out;
    void Process(const btDbvtNode* leaf) override { Child(leaf->dataAsInt); }
    void Child(int i) {
        const btCollisionShape* shape = compound->getChildShape(i);
        // The cast below is right for boxes alone, and WantsGroup lets no other kind of shape into
        // a group.
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
        RayOntoBox(obj, *static_cast<const btBoxShape*>(shape),
                   obj->getWorldTransform() * compound->getChildTransform(i), from, to, *out);
    }
};

}  // namespace

// The result says who is responsible for the object, not whether something was hit: true with no
// call to `out` means the boxes were tested and missed, and Bullet must not test them again.
bool RayOntoBoxes(const btCollisionObject* obj, const btVector3& from, const btVector3& to, BoxRayHits& out) {
    if (!obj) return false;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (!shape) return false;
    if (obj->getUserIndex() == kKindCollider) {
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        RayOntoBox(obj, *static_cast<const btBoxShape*>(shape), obj->getWorldTransform(), from, to, out);
        return true;
    }
    // Boxes on bodies end here too, so Bullet's own ray test handles them.
    if (obj->getUserIndex() != kKindStaticGroup) return false;
    GroupLeaves leaves;
    leaves.obj = obj;
    leaves.compound = static_cast<const btCompoundShape*>(shape);
    leaves.from = from;
    leaves.to = to;
    leaves.out = &out;
    const btDbvt* tree = leaves.compound->getDynamicAabbTree();
    if (tree && tree->m_root) {
        const btTransform& t = obj->getWorldTransform();
        // The tree is kept in the compound's frame, so the ray goes there for the search, while
        // the leaves get the world segment. Without a tree, the loop below tries the children one
        // after another.
        btDbvt::rayTest(tree->m_root, t.invXform(from), t.invXform(to), leaves);
    } else {
        for (int i = 0; i < leaves.compound->getNumChildShapes(); ++i) leaves.Child(i);
    }
    return true;
}

// ---- ray casts ----------------------------------------------------------------------------------

namespace {

// Results reach this callback by two ways: Hit for the boxes tested exactly, addSingleResult for
// the shapes Bullet tests. Both apply the same filters and lower the same m_closestHitFraction, so
// the nearest hit wins whichever way it came and in whatever order the objects are visited.
struct ClosestRay : btCollisionWorld::RayResultCallback, BoxRayHits {
    const PhysicsWorldImpl* impl;
    const RaycastOptions* options;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

    btVector3 from, to;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A trigger's own object is dropped before its shape is tested. The kind is checked as
        // well because a body that has just its placeholder also lacks contact response.
        if (!options->hitTriggers && !obj->hasContactResponse() && obj->getUserIndex() == kKindCollider) return false;
        // Boxes, of their own or in static groups, are hit exactly here, and not by Bullet.
        return !RayOntoBoxes(obj, from, to, *const_cast<ClosestRay*>(this));
    }

    void Hit(const btCollisionObject* obj, Collider* c, float fraction, const btVector3& n) override {
        // Filters come before the distance test, so an ignored collider cannot shorten the ray and
        // hide what lies behind it.
        if (!ColliderUsable(c) || c == options->ignoreCollider) return;
        if (!options->hitTriggers && c->isTrigger) return;
        if (options->ignoreBody && c->AttachedRigidbody() == options->ignoreBody) return;
        if (fraction >= m_closestHitFraction) return;
        m_closestHitFraction = fraction;
        m_collisionObject = obj;
        collider = c;
        normal = n;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet puts the child index in m_triangleIndex. For a mesh it is a real
        // triangle number, which does no harm: ColliderOf answers from the object's kind before it
        // looks at the index.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl->ColliderOf(r.m_collisionObject, nullptr, child);
        // Returning the present closest fraction leaves the ray at its length, as if this hit had
        // not been there.
        if (!ColliderUsable(c) || c == options->ignoreCollider) return m_closestHitFraction;
        if (!options->hitTriggers && c->isTrigger) return m_closestHitFraction;
        if (options->ignoreBody && c->AttachedRigidbody() == options->ignoreBody) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorldImpl::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit,
                               const RaycastOptions& options) {
    hit = RaycastHit{};
    const float len = glm::length(dir);
    // Written as negated comparisons so that a NaN length or distance fails too. An infinite
    // distance is accepted and cut to 1e6 on the next line.
    if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    const float reach = std::min(maxDistance, 1e6f);
    const Vec3 d = dir / len;
    const btVector3 from = ToBt(origin), to = ToBt(origin + d * reach);
    ClosestRay cb;
    cb.impl = this;
    cb.options = &options;
    cb.from = from;
    cb.to = to;
    dynamics.rayTest(from, to, cb);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    hit.rigidbody = cb.collider->AttachedRigidbody();
    // The fraction is of the segment really cast, so it is scaled by `reach` and not by
    // maxDistance. With a reach of 50, a fraction of 0.5 gives 25 world units, whatever the length
    // of `dir` was.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + d * hit.distance;
    hit.normal = glm::normalize(FromBt(cb.normal));
    return true;
}

// ---- triggers -----------------------------------------------------------------------------------

namespace {

// Both sides count only when one of them moves: a body's collider or a character capsule.
bool IsMover(const Collider* c) { return c->state && (c->state->body || dynamic_cast<const CharacterController*>(c)); }

// Collects the colliders one trigger touches. needsCollision drops whole objects before Bullet's
// narrow phase; addSingleResult then judges single colliders, since a body's object can stand for
// several of them.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorldImpl* impl;
    const btCollisionObject* self;
    Collider* trigger;
    bool triggerMoves;
    const BodyState* triggerBody;
    std::set<TriggerPair>* out;

    // A static trigger also skips the triggers that ride on bodies, as their objects carry the
    // static flag. Such a pair is found from the riding trigger's own query.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self) return false;
        if (triggerBody && obj == triggerBody->body.get()) return false;
        // A static trigger skips static colliders up front (the city's boxes).
        if (!triggerMoves && obj->isStaticObject() &&
            (obj->getUserIndex() == kKindCollider || obj->getUserIndex() == kKindStaticGroup))
            return false;
        return true;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are near but still apart; a positive distance is a gap,
        // not an overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the two objects in either order, so the far side is picked by
        // comparing with `self`.
        const bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* w = selfFirst ? w1 : w0;
        const int index = selfFirst ? index1 : index0;
        Collider* other = impl->ColliderOf(w->getCollisionObject(), w->getCollisionShape(), index);
        if (!ColliderUsable(other) || other == trigger) return 0;
        if (!triggerMoves && !IsMover(other)) return 0;
        // Other triggers riding on the same body have objects of their own, which the check in
        // needsCollision does not catch.
        if (triggerBody && other->state && other->state->body == triggerBody) return 0;
        // Two triggers make one pair, whichever side found it.
        if (other->isTrigger && other < trigger) out->insert({other, trigger});
        else out->insert({trigger, other});
        return 0;
    }
};

// `done` keeps an object from hearing twice when the collider and its body sit on the same one.
// The components are first copied into Refs, because a callback may destroy some of them or change
// the list; each is looked up again just before its call.
void Notify(GameObject* go, Collider* arg, bool enter, std::vector<GameObject*>& done) {
    if (!go || !go->IsAlive() || std::find(done.begin(), done.end(), go) != done.end()) return;
    done.push_back(go);
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->Components()) targets.emplace_back(c.get());
    for (Ref<Component>& r : targets) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled() || !go->IsAlive()) continue;
        if (enter) c->OnTriggerEnter(arg);
        else c->OnTriggerExit(arg);
    }
}

void RaisePair(const TriggerPair& p, bool enter) {
    Ref<Collider> trigger(p.trigger), other(p.other);
    std::vector<GameObject*> done;
    auto bodyObject = [](Collider* c) -> GameObject* {
        Rigidbody* rb = c ? c->AttachedRigidbody() : nullptr;
        return rb ? rb->gameObject : nullptr;
    };
    // Each side hears of the other; a side destroyed or disabled by an earlier call hears nothing.
    if (trigger && other) Notify(trigger->gameObject, other, enter, done);
    if (trigger && other) Notify(bodyObject(trigger), other, enter, done);
    // The second side starts with an empty list, so an object that belongs to both sides still
    // hears from each.
    done.clear();
    if (trigger && other) Notify(other->gameObject, trigger, enter, done);
    if (trigger && other) Notify(bodyObject(other), trigger, enter, done);
}

}  // namespace

namespace {

// Static triggers whose bounds touch a box, found through the broadphase.
struct NearTriggers : btBroadphaseAabbCallback {
    uint64_t query;
    std::vector<ColliderState*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A collider's own object without contact response is a trigger; the rest are passed over.
        // Returning true keeps the search going.
        if (obj->getUserIndex() != kKindCollider || obj->hasContactResponse()) return true;
        ColliderState* cs = static_cast<Collider*>(obj->getUserPointer())->state;
        if (cs && cs->builtTrigger && cs->overlapQuery != query) {
            cs->overlapQuery = query;
            out->push_back(cs);
        }
        return true;
    }
};

}  // namespace

// A trigger reports overlaps with things that move (or, moving itself, with anything): so the
// ones queried are the triggers on bodies and the static triggers near a body or a character,
// not every trigger of the city.
void PhysicsWorldImpl::FindOverlaps(std::set<TriggerPair>& out) {
    std::vector<ColliderState*> queried;
    NearTriggers near;
    // Each call takes a new number and stamps it on the triggers it picks up, so one that lies
    // near several movers is queried once. Counting starts at 1, so a new state's 0 matches no
    // query.
    near.query = ++overlapQueries;
    near.out = &queried;
    auto nearTo = [&](const btCollisionObject* mover) {
        const btBroadphaseProxy* proxy = mover->getBroadphaseHandle();
        if (proxy) dynamics.getBroadphase()->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, near);
    };
    for (auto& b : bodies) {
        nearTo(b->body.get());
        for (ColliderState* cs : b->colliders)
            if (cs->object) {
                nearTo(cs->object.get());
                // Triggers on bodies are queried whether or not something is near. The stamp may
                // already be there, from another body's bounds or from the search just above.
                if (cs->builtTrigger && cs->overlapQuery != near.query) {
                    cs->overlapQuery = near.query;
                    queried.push_back(cs);
                }
            }
    }
    for (ColliderState* cs : characters)
        if (cs->object) nearTo(cs->object.get());
    for (ColliderState* cs : queried) {
        if (!cs->object || !cs->builtTrigger || !ColliderUsable(cs->owner)) continue;
        OverlapCollector cb;
        cb.impl = this;
        cb.self = cs->object.get();
        cb.trigger = cs->owner;
        cb.triggerBody = cs->body;
        cb.triggerMoves = IsMover(cs->owner);
        cb.out = &out;
        // Bullet's narrow phase skips two sleeping objects, and a static trigger sleeps for good:
        // it wakes for its own query, or a body that falls asleep inside would seem to leave.
        const int rest = cs->object->getActivationState();
        cs->object->forceActivationState(ACTIVE_TAG);
        dynamics.contactTest(cs->object.get(), cb);
        cs->object->forceActivationState(rest);
    }
}

void PhysicsWorldImpl::RaiseTriggerEvents(const std::set<TriggerPair>& now) {
    // Exits are pairs of the last step that are gone, enters are new ones. With A and B before and
    // B and C now, A exits, C enters and B stays silent.
    std::vector<TriggerPair> exits, enters;
    for (const TriggerPair& p : pairs)
        if (!now.count(p)) exits.push_back(p);
    for (const TriggerPair& p : now)
        if (!pairs.count(p)) enters.push_back(p);
    // Stored before the first callback, so that a RemoveCollider made by a callback erases from
    // the new set, which the enter loop then checks.
    pairs = now;
    // The sets are ordered by address, which differs between runs; serials give a repeatable
    // order. The states can be read here because RemoveCollider drops a collider's pairs before it
    // clears its state.
    auto bySerial = [](const TriggerPair& a, const TriggerPair& b) {
        const uint64_t ta = a.trigger->state->serial, tb = b.trigger->state->serial;
        return ta != tb ? ta < tb : a.other->state->serial < b.other->state->serial;
    };
    std::sort(exits.begin(), exits.end(), bySerial);
    std::sort(enters.begin(), enters.end(), bySerial);
    // The callbacks may disable or destroy colliders; RemoveCollider then drops their pairs.
    for (const TriggerPair& p : exits) {
        Ref<Collider> a(p.trigger), b(p.other);
        // A collider that went away (disabled, destroyed) leaves silently.
        if (!ColliderUsable(a) || !ColliderUsable(b)) continue;
        RaisePair(p, false);
    }
    for (const TriggerPair& p : enters) {
        if (!pairs.count(p)) continue;  // dropped by an earlier callback
        if (!ColliderUsable(p.trigger) || !ColliderUsable(p.other)) continue;
        RaisePair(p, true);
    }
}

// No exit event is raised. A collider that is registered again and still overlaps counts as a new
// pair after the next step and enters once more.
void PhysicsWorldImpl::DropPairsOf(const Collider* c) {
    std::erase_if(pairs, [c](const TriggerPair& p) { return p.trigger == c || p.other == c; });
}

}  // namespace kal
