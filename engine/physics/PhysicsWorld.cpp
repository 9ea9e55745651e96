// The physics world: registration of components, shapes, the two-way pose sync and the step.
//
// Sections: module and service · registration · shapes and placement · static groups ·
// taking in changes made by code · the step
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kal {

// ---- module and service -------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl() {
    // integrateTransforms applies drag and rotation locks through this pointer, and skips them
    // while it is null.
    dynamics.impl = this;
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static objects never move by themselves: their bounds are refreshed only when code moves
    // them, which keeps a city of static boxes out of every step.
    dynamics.setForceUpdateAllAabbs(false);
}

// Bullet's world keeps raw pointers to objects owned by the lists here, and the lists are
// destroyed before it, so the objects must leave it first. When PhysicsWorld has already detached
// everything, this second call finds empty lists.
PhysicsWorldImpl::~PhysicsWorldImpl() { DetachAll(); }

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<PhysicsWorldImpl>()) {
    world_.AddModule(this);
    world_.SetService<PhysicsWorld>(this);
}

PhysicsWorld::~PhysicsWorld() {
    impl_->DetachAll();
    world_.RemoveModule(this);
    // The service is cleared just when it still points here, so another physics world set in the
    // meantime keeps its place.
    if (world_.GetService<PhysicsWorld>() == this) world_.SetService<PhysicsWorld>(nullptr);
}

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::Current();
    return w ? w->GetService<PhysicsWorld>() : nullptr;
}

// The order matters. Changes made by code go in first, and new static colliders are polled that
// one time before they are settled. Wheels act before the solver runs. Poses are written back
// before the wheel casts and overlap tests, which need the new positions. Trigger events come
// last, because their callbacks may add or remove components.
void PhysicsWorld::FixedStep(float dt) {
    PhysicsWorldImpl& w = *impl_;
    w.lastDt = dt;
    w.SyncFromTransforms();
    w.SettleNewColliders();
    w.UpdateWheels(dt);
    // With the fixed step equal to dt and one substep allowed, Bullet takes exactly this step and
    // carries no time over.
    w.dynamics.stepSimulation(dt, 1, dt);
    w.WriteBack();
    w.CastWheelsAfterStep();
    std::set<TriggerPair> now;
    w.FindOverlaps(now);
    w.RaiseTriggerEvents(now);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           const RaycastOptions& options) {
    // Code may have moved things since the last step; without this the ray would meet them where
    // they were.
    impl_->SyncFromTransforms();
    return impl_->Raycast(origin, direction, maxDistance, hit, options);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      const RaycastOptions& options) {
    hit = RaycastHit{};
    PhysicsWorld* p = PhysicsWorld::Current();
    return p && p->Raycast(origin, direction, maxDistance, hit, options);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit);
}

bool ColliderUsable(const Collider* c) {
    return c && c->IsAlive() && c->gameObject && c->gameObject->IsAlive() && c->IsActiveAndEnabled();
}

// ---- registration -------------------------------------------------------------------------------

template <class S>
static void EraseState(std::vector<std::unique_ptr<S>>& list, S* s) {
    // Removes in constant time by moving the last element into the gap and correcting its index.
    // This destroys the state, so `s` must not be used afterwards, and it changes the list's
    // order, which is why events are sorted by serial.
    const size_t i = s->index;
    if (i >= list.size() || list[i].get() != s) return;
    if (i + 1 != list.size()) {
        list[i] = std::move(list.back());
        list[i]->index = i;
    }
    list.pop_back();
}

ColliderState::ColliderState(PhysicsWorldImpl* world, Collider* c)
    : impl(world), owner(c), watch(&PhysicsWorldImpl::ColliderMoved, this) {}

void PhysicsWorldImpl::ColliderMoved(TransformWatch& watch) {
    auto* cs = static_cast<ColliderState*>(watch.context);
    // Just notes the collider for the next sync. The flag keeps one entry per collider however
    // often its transform changes in between.
    if (cs->moved) return;
    cs->moved = true;
    cs->impl->moved.push_back(cs);
}

void PhysicsWorldImpl::StopPolling(ColliderState& cs) {
    const size_t i = cs.polledIndex;
    if (i == SIZE_MAX) return;
    // The last entry fills the gap. When `cs` is itself the last one, these lines write its own
    // index back, so clearing polledIndex has to come at the end.
    polled[i] = polled.back();
    polled[i]->polledIndex = i;
    polled.pop_back();
    cs.polledIndex = SIZE_MAX;
}

void PhysicsWorldImpl::SettleNewColliders() {
    // Runs backwards because StopPolling moves the last entry into the freed place: going down,
    // that entry has already been seen, while going up it would be skipped.
    for (size_t i = polled.size(); i-- > 0;) {
        ColliderState& cs = *polled[i];
        if (!cs.fresh) continue;
        cs.fresh = false;
        // From here on, a changed field on such a collider waits for another reason to sync it,
        // such as a move of its transform.
        if (cs.owner->gameObject->isStatic) StopPolling(cs);
    }
}

void PhysicsWorldImpl::AddCollider(Collider* c) {
    if (c->state) return;
    auto cs = std::make_unique<ColliderState>(this, c);
    cs->index = colliders.size();
    cs->serial = nextSerial++;
    // The kind is settled once here; FieldsChanged later relies on it for its static casts.
    cs->kind = dynamic_cast<BoxCollider*>(c)           ? ShapeKind::Box
               : dynamic_cast<CharacterController*>(c) ? ShapeKind::Capsule
               : dynamic_cast<MeshCollider*>(c)        ? ShapeKind::Mesh
                                                       : ShapeKind::Other;
    c->state = cs.get();
    ColliderState& ref = *cs;
    colliders.push_back(std::move(cs));
    ref.watch.Watch(c->transform);
    ref.polledIndex = polled.size();
    polled.push_back(&ref);
    if (ref.kind == ShapeKind::Capsule) characters.push_back(&ref);
    // Synced at once, so the collider has its shape and its body, group or object from the start.
    // A new group or a changed body takes full effect at the next settling.
    SyncCollider(ref);
}

// The order is the point: bodies are woken while the collider's place is still known, the shape
// leaves its compound or group and the object leaves Bullet's world while both still exist, and
// the state is freed last. The raw pointers in the other lists and in the wheels go as well, or
// they would dangle.
void PhysicsWorldImpl::RemoveCollider(Collider* c) {
    ColliderState* cs = c->state;
    if (!cs) return;
    DropPairsOf(c);
    WakeBodiesAround(*cs);
    if (cs->body) DetachFromBody(*cs);
    LeaveGroup(*cs);
    if (cs->object) dynamics.removeCollisionObject(cs->object.get());
    if (cs->kind == ShapeKind::Capsule) std::erase(characters, cs);
    for (auto& w : wheels)
        if (w->hitCollider == c) w->hitCollider = nullptr;
    c->state = nullptr;
    StopPolling(*cs);
    if (cs->moved) std::erase(moved, cs);
    EraseState(colliders, cs);
}

void PhysicsWorldImpl::AddBody(Rigidbody* rb) {
    if (rb->state) return;
    auto bs = std::make_unique<BodyState>();
    bs->owner = rb;
    bs->index = bodies.size();
    bs->compound = std::make_unique<btCompoundShape>(true, 4);
    // Stands in while the body has no solid collider; RebuildBodyShape puts it into the compound
    // then.
    bs->placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, bs->compound.get());
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserIndex(kKindBody);
    bs->body->setUserPointer(nullptr);
    bs->body->setSleepingThresholds(0.05f, 0.05f);
    rb->state = bs.get();
    BodyState& ref = *bs;
    bodies.push_back(std::move(bs));
    ref.builtMass = -1;  // forces the first SyncBody to apply every field
    ref.builtKinematic = rb->isKinematic;
    // A kinematic body forms no pairs with static objects or other kinematic bodies, as it is
    // moved by code and none of these could push it.
    dynamics.addRigidBody(ref.body.get(), rb->isKinematic ? kGroupKinematicBody : kGroupDynamic,
                          rb->isKinematic ? (kGroupAll ^ kGroupStatic ^ kGroupKinematicBody) : kGroupAll);
    ref.version = 0;
    SyncBody(ref);
    // Set after SyncBody, which zeroes the velocities of a kinematic body. RemoveBody saves them
    // to the same two fields, so they carry over to the next registration unless something else
    // writes them.
    ref.body->setLinearVelocity(ToBt(rb->pendingVelocity_));
    ref.body->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
    // Colliders already enabled below the new body join it.
    for (Collider* c : rb->gameObject->GetComponentsInChildren<Collider>())
        if (c->state) {
            // These colliders have not moved, so SyncCollider would return early; clearing the
            // stored version makes it search for a body again.
            c->state->version = 0;
            SyncCollider(*c->state);
        }
    for (WheelCollider* wc : rb->gameObject->GetComponentsInChildren<WheelCollider>())
        if (wc->state) wc->state->body = FindBodyFor(wc);
    RebuildBodyShape(ref);
}

void PhysicsWorldImpl::RemoveBody(Rigidbody* rb) {
    BodyState* bs = rb->state;
    if (!bs) return;
    rb->pendingVelocity_ = FromBt(bs->body->getLinearVelocity());
    rb->pendingAngularVelocity_ = FromBt(bs->body->getAngularVelocity());
    dynamics.removeRigidBody(bs->body.get());
    // A copy, because DetachFromBody erases from the body's own list while the loop runs.
    const std::vector<ColliderState*> members = bs->colliders;
    for (ColliderState* cs : members) DetachFromBody(*cs);
    for (WheelState* ws : bs->wheels) ws->body = nullptr;
    // Cleared before the members are synced again, or FindBodyFor would give them this same body,
    // which the next line frees.
    rb->state = nullptr;
    EraseState(bodies, bs);
    // Former members fall back to another body up the chain, or become static.
    for (ColliderState* cs : members) {
        cs->version = 0;
        SyncCollider(*cs);
    }
    for (auto& ws : wheels)
        if (!ws->body) ws->body = FindBodyFor(ws->owner);
}

void PhysicsWorldImpl::AddWheel(WheelCollider* w) {
    if (w->state) return;
    auto ws = std::make_unique<WheelState>();
    ws->owner = w;
    ws->index = wheels.size();
    ws->body = FindBodyFor(w);
    if (ws->body) ws->body->wheels.push_back(ws.get());
    w->state = ws.get();
    wheels.push_back(std::move(ws));
}

void PhysicsWorldImpl::RemoveWheel(WheelCollider* w) {
    WheelState* ws = w->state;
    if (!ws) return;
    if (ws->body) std::erase(ws->body->wheels, ws);
    w->state = nullptr;
    EraseState(wheels, ws);
}

void PhysicsWorldImpl::DetachAll() {
    // These lists hold raw pointers into the states freed below, so they are emptied first.
    pairs.clear();
    moved.clear();
    polled.clear();
    characters.clear();
    dirtyGroups.clear();
    while (!wheels.empty()) RemoveWheel(wheels.back()->owner);
    // Colliders go before bodies, since a collider's state points at its body and its shape may be
    // a child of the body's compound.
    while (!colliders.empty()) {
        ColliderState* cs = colliders.back().get();
        if (cs->body) std::erase(cs->body->colliders, cs);
        if (cs->inCompound && cs->body) cs->body->compound->removeChildShape(cs->shape.get());
        cs->body = nullptr;
        if (cs->object) dynamics.removeCollisionObject(cs->object.get());
        cs->owner->state = nullptr;
        colliders.pop_back();
    }
    for (auto& [key, g] : groups)
        if (g->inWorld) dynamics.removeCollisionObject(g->object.get());
    groups.clear();
    while (!bodies.empty()) {
        BodyState* bs = bodies.back().get();
        dynamics.removeRigidBody(bs->body.get());
        bs->owner->state = nullptr;
        bodies.pop_back();
    }
}

BodyState* PhysicsWorldImpl::FindBodyFor(const Collider* c) const {
    // Character capsules and meshes do not join a body, even below one; they keep objects of their
    // own.
    if (dynamic_cast<const CharacterController*>(c) || dynamic_cast<const MeshCollider*>(c)) return nullptr;
    // The climb starts at the collider's own object and stops at the first registered body, so
    // with nested bodies the nearest one gets the collider. Bodies without a state are passed
    // over.
    for (const Transform* t = c->transform; t; t = t->Parent())
        for (Rigidbody* rb : t->gameObject->GetComponents<Rigidbody>())
            if (rb->state) return rb->state;
    return nullptr;
}

BodyState* PhysicsWorldImpl::FindBodyFor(const WheelCollider* w) const {
    for (const Transform* t = w->transform; t; t = t->Parent())
        for (Rigidbody* rb : t->gameObject->GetComponents<Rigidbody>())
            if (rb->state) return rb->state;
    return nullptr;
}

// ---- shapes and placement -----------------------------------------------------------------------

static Vec3 AbsVec(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Builds the shape and records the values it was built from, which FieldsChanged and SyncCollider
// compare later. The old shape is freed on assignment, so the caller must have taken it out of its
// body, group and object before.
void PhysicsWorldImpl::BuildShape(ColliderState& cs) {
    Collider* c = cs.owner;
    const Vec3 scale = c->transform->LossyScale();
    cs.builtScale = scale;
    cs.builtCenter = c->center;
    cs.builtTrigger = c->isTrigger;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        cs.builtSize = box->size;
        // Mirrored scales give negative sizes, hence the absolute value, and the lower limit keeps
        // a flat box from having no thickness. Size (2, 1, 4) with scale (1, -2, 1) gives half
        // extents (1, 1, 2).
        const Vec3 half = glm::max(AbsVec(box->size * scale) * 0.5f, Vec3(0.001f));
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        // The default margin lies inside the box; small boxes need a smaller one.
        const float minHalf = std::min({half.x, half.y, half.z});
        // From a smallest half extent of 0.08 upwards the margin is 0.04; a half extent of 0.02
        // gets 0.01, so part of the core is left inside the margin.
        shape->setMargin(std::min(0.04f, minHalf * 0.5f));
        cs.shape = std::move(shape);
    } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
        cs.builtRadius = cc->radius;
        cs.builtHeight = cc->height;
        cs.builtTrigger = false;
        const float r = std::max(cc->radius, 0.01f);
        // Bullet wants the length of the cylinder without its two round ends: height 1.8 and
        // radius 0.3 give 1.2. A height below two radii ends as a sphere. The transform's scale is
        // not applied to a capsule.
        cs.shape = std::make_unique<btCapsuleShape>(r, std::max(cc->height - 2 * r, 0.0f));
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        cs.meshVertices.clear();
        cs.meshIndices.clear();
        // Bullet does not check indices, so a count that is no multiple of three, or an index out
        // of range, has to be caught before the mesh reaches it.
        bool ok = mesh->triangles.size() % 3 == 0;
        for (int i : mesh->triangles)
            if (i < 0 || static_cast<size_t>(i) >= mesh->vertices.size()) ok = false;
        if (!ok) log::Error("MeshCollider on \"" + c->Name() + "\": a triangle names a vertex that does not exist");
        if (ok && !mesh->triangles.empty()) {
            // Centre and scale go into the vertices here, which is why ShapePose gives a mesh just
            // position and rotation.
            for (const Vec3& v : mesh->vertices) cs.meshVertices.push_back(ToBt((v + c->center) * scale));
            cs.meshIndices = mesh->triangles;
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(cs.meshIndices.size() / 3);
            // Bullet reads both arrays in place. They must stay unchanged and at the same address
            // for as long as the mesh shape lives.
            im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(cs.meshIndices.data());
            im.m_triangleIndexStride = 3 * sizeof(int);
            im.m_numVertices = static_cast<int>(cs.meshVertices.size());
            im.m_vertexBase = reinterpret_cast<const unsigned char*>(cs.meshVertices.data());
            im.m_vertexStride = sizeof(btVector3);
            cs.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            cs.meshArray->addIndexedMesh(im, PHY_INTEGER);
            cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.meshArray.get(), true);
        } else {
            // An empty mesh still exists as a tiny box far below, so lookups stay uniform.
            cs.meshArray.reset();
            cs.shape = std::make_unique<btBoxShape>(btVector3(0.001f, 0.001f, 0.001f));
        }
    } else {
        cs.shape = std::make_unique<btBoxShape>(btVector3(0.001f, 0.001f, 0.001f));
    }
    // ColliderOf and LeaveGroup get from a child shape back to its collider through this pointer.
    // It is stored as a Collider*, and they cast it back to the same type.
    cs.shape->setUserPointer(c);
    cs.needsRebuild = false;
}

// Field changes that need a new shape. Scale changes show in the transform's version.
static bool FieldsChanged(const ColliderState& cs) {
    const Collider* c = cs.owner;
    // Vertices and triangles of a mesh are not compared here, so an edit to them shows through
    // needsRebuild and not by itself.
    if (cs.needsRebuild || !cs.shape || c->center != cs.builtCenter) return true;
    switch (cs.kind) {
        case ShapeKind::Box:
            return c->isTrigger != cs.builtTrigger || static_cast<const BoxCollider*>(c)->size != cs.builtSize;
        case ShapeKind::Capsule: {
            const auto* cc = static_cast<const CharacterController*>(c);
            return cc->radius != cs.builtRadius || cc->height != cs.builtHeight;
        }
        case ShapeKind::Mesh:
        case ShapeKind::Other: return c->isTrigger != cs.builtTrigger;
    }
    return false;
}

// World pose of the shape's own frame.
static void ShapePose(const Collider* c, Vec3& pos, Quat& rot) {
    const Transform* t = c->transform;
    if (dynamic_cast<const CharacterController*>(c)) {
        pos = t->TransformPoint(c->center);
        // The capsule stays upright however the object is turned.
        rot = math::Identity();
    } else if (dynamic_cast<const MeshCollider*>(c)) {
        pos = t->Position();
        rot = t->Rotation();
    } else {
        pos = t->TransformPoint(c->center);
        rot = t->Rotation();
    }
}

void PhysicsWorldImpl::PlaceStandalone(ColliderState& cs) {
    Vec3 p;
    Quat q;
    ShapePose(cs.owner, p, q);
    cs.object->setWorldTransform(ToBt(p, q));
    // Bullet keeps a second pose for interpolation; setting both makes this a jump and not a
    // movement.
    cs.object->setInterpolationWorldTransform(cs.object->getWorldTransform());
    // Bullet does not refresh the bounds of resting objects by itself here. An object not yet in
    // the world has no handle and gets its bounds when it is added.
    if (cs.object->getBroadphaseHandle()) dynamics.updateSingleAabb(cs.object.get());
}

static bool SameRelPose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    // A quaternion and its negative are the same rotation, so the size of the dot product counts
    // and not its sign. The tolerance keeps rounding, as body and child move together, from
    // causing a rebuild.
    return glm::length(a - b) < 1e-5f && std::fabs(glm::dot(qa, qb)) > 1 - 1e-7f;
}

void PhysicsWorldImpl::AttachToBody(ColliderState& cs, BodyState* body) {
    cs.body = body;
    body->colliders.push_back(&cs);
    const Collider* c = cs.owner;
    Vec3 p;
    Quat q;
    ShapePose(c, p, q);
    const Transform* bt = body->owner->transform;
    const Quat inv = glm::inverse(bt->Rotation());
    // Just the body's rotation and position are taken off. Scale is left in, because the shape and
    // `p` already include it. With an unturned body at (10, 0, 0) and a shape at (12, 1, 0), this
    // gives (2, 1, 0).
    cs.relPosition = inv * (p - bt->Position());
    cs.relRotation = glm::normalize(inv * q);
    // A trigger rides along outside the compound, with an object that SyncCollider makes. A solid
    // shape is not added here: the dirty flag leaves that to RebuildBodyShape, once for any number
    // of changes.
    if (c->isTrigger) {
        cs.inCompound = false;
    } else {
        cs.inCompound = true;
        body->shapeDirty = true;
    }
}

void PhysicsWorldImpl::DetachFromBody(ColliderState& cs) {
    BodyState* body = cs.body;
    if (!body) return;
    std::erase(body->colliders, &cs);
    if (cs.inCompound) {
        // Done at once and not left to the rebuild, because the caller may free the shape next. A
        // shape that no rebuild has added yet is simply not found.
        body->compound->removeChildShape(cs.shape.get());
        body->shapeDirty = true;
    }
    cs.inCompound = false;
    cs.body = nullptr;
}

// ---- static groups ---------------------------------------------------------------------------

bool PhysicsWorldImpl::WantsGroup(const ColliderState& cs, const BodyState* body) const {
    return !body && cs.kind == ShapeKind::Box && !cs.owner->isTrigger && cs.owner->gameObject->isStatic;
}

void PhysicsWorldImpl::MarkDirty(StaticGroup& group) {
    // The flag keeps a group in the list once, so SettleGroups does not meet a group it has just
    // erased.
    if (group.dirty) return;
    group.dirty = true;
    dirtyGroups.push_back(&group);
}

void PhysicsWorldImpl::JoinGroup(ColliderState& cs) {
    Vec3 p;
    Quat q;
    ShapePose(cs.owner, p, q);
    // Rounded down and not towards zero: x = -5 falls in region -1 and x = 5 in region 0, where a
    // plain cast would put both in 0. The region is chosen on joining; PlaceInGroup leaves a moved
    // box in the same group.
    const std::pair<int, int> key{int(std::floor(p.x / kStaticGroupSize)), int(std::floor(p.z / kStaticGroupSize))};
    auto& group = groups[key];
    if (!group) {
        group = std::make_unique<StaticGroup>();
        group->key = key;
        group->shape = std::make_unique<btCompoundShape>(true);
        group->object = std::make_unique<btCollisionObject>();
        group->object->setCollisionShape(group->shape.get());
        group->object->setUserIndex(kKindStaticGroup);
        group->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        group->object->forceActivationState(ISLAND_SLEEPING);
    }
    // The group's object stays at the identity pose, so a child's pose in the compound is its
    // world pose. The object is not in Bullet's world until SettleGroups adds it.
    group->shape->addChildShape(ToBt(p, q), cs.shape.get());
    cs.group = group.get();
    cs.groupChild = group->shape->getNumChildShapes() - 1;
    MarkDirty(*group);
}

void PhysicsWorldImpl::LeaveGroup(ColliderState& cs) {
    StaticGroup* group = cs.group;
    if (!group) return;
    btCompoundShape& shape = *group->shape;
    // The last child takes the freed index.
    shape.removeChildShapeByIndex(cs.groupChild);
    // With five children, removing index 1 brings child 4 to index 1, and its collider must learn
    // that. Removing index 4 moves nothing, and the test 4 < 4 fails.
    if (cs.groupChild < shape.getNumChildShapes()) {
        auto* moved = static_cast<Collider*>(shape.getChildShape(cs.groupChild)->getUserPointer());
        moved->state->groupChild = cs.groupChild;
    }
    cs.group = nullptr;
    cs.groupChild = -1;
    MarkDirty(*group);
}

void PhysicsWorldImpl::PlaceInGroup(ColliderState& cs) {
    Vec3 p;
    Quat q;
    ShapePose(cs.owner, p, q);
    // The last argument tells Bullet not to recompute the compound's bounds for this one child;
    // SettleGroups does it for the whole batch.
    cs.group->shape->updateChildTransform(cs.groupChild, ToBt(p, q), false);
    MarkDirty(*cs.group);
}

// Bounds once per batch of changes, not per child: a city's worth of boxes joins in one go.
void PhysicsWorldImpl::SettleGroups() {
    for (StaticGroup* g : dirtyGroups) {
        g->dirty = false;
        // The last box has left. Erasing the map entry frees the group, so it leaves Bullet's
        // world first and is not used afterwards.
        if (g->shape->getNumChildShapes() == 0) {
            if (g->inWorld) dynamics.removeCollisionObject(g->object.get());
            groups.erase(g->key);
            continue;
        }
        // Must come before the object is added or its bounds updated, since both take the
        // compound's bounds as they are.
        g->shape->recalculateLocalAabb();
        if (!g->inWorld) {
            dynamics.addCollisionObject(g->object.get(), kGroupStatic, kGroupAll ^ kGroupStatic);
            g->inWorld = true;
        } else {
            dynamics.updateSingleAabb(g->object.get());
        }
    }
    dirtyGroups.clear();
}

// Puts a collider into the state its component and transform ask for: rebuilt shape, the right
// body, its own object when it needs one.
void PhysicsWorldImpl::SyncCollider(ColliderState& cs) {
    Collider* c = cs.owner;
    const uint64_t version = c->transform->WorldVersion();
    const bool fieldsChanged = FieldsChanged(cs);
    // The way out for most polled colliders: the same transform version and the same fields mean
    // there is nothing to do.
    if (!fieldsChanged && version == cs.version) return;
    WakeBodiesAround(cs);  // where it was
    // The version also changes on plain moves, so scale is compared by itself. A move alone then
    // keeps the shape and takes one of the cheaper branches below.
    const bool outdated = fieldsChanged || c->transform->LossyScale() != cs.builtScale;
    BodyState* wantBody = FindBodyFor(c);
    const bool wantCompound = wantBody && !c->isTrigger;
    const bool wantGroup = WantsGroup(cs, wantBody);
    if (outdated || wantBody != cs.body || wantCompound != cs.inCompound || wantGroup != (cs.group != nullptr)) {
        // The old shape leaves its body, group and object before BuildShape frees it. The same
        // path serves a new shape, a new parent body and a switch between solid and trigger.
        DetachFromBody(cs);
        LeaveGroup(cs);
        if (cs.object) {
            dynamics.removeCollisionObject(cs.object.get());
            cs.object.reset();
        }
        BuildShape(cs);
        if (wantBody) AttachToBody(cs, wantBody);
        if (wantGroup) {
            JoinGroup(cs);
        } else if (!cs.inCompound) {
            cs.object = std::make_unique<btCollisionObject>();
            cs.object->setCollisionShape(cs.shape.get());
            cs.object->setUserPointer(c);
            cs.object->setUserIndex(kKindCollider);
            // Static objects form no pairs with each other, a character pairs just with dynamic
            // bodies, and a trigger pairs with nothing because it is found by direct queries.
            int group = kGroupStatic, mask = kGroupAll ^ kGroupStatic;
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (dynamic_cast<CharacterController*>(c)) {
                flags = btCollisionObject::CF_KINEMATIC_OBJECT;
                group = kGroupCharacter;
                mask = kGroupDynamic;
            } else if (c->isTrigger) {
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                group = kGroupTrigger;
                mask = 0;
            }
            cs.object->setCollisionFlags(flags);
            cs.object->forceActivationState(ISLAND_SLEEPING);
            // Placed before it is added, so that its first bounds in the broadphase are at the
            // right spot.
            PlaceStandalone(cs);
            dynamics.addCollisionObject(cs.object.get(), group, mask);
        }
    } else if (cs.body) {
        Vec3 p;
        Quat q;
        ShapePose(c, p, q);
        const Transform* bt = cs.body->owner->transform;
        const Quat inv = glm::inverse(bt->Rotation());
        const Vec3 relP = inv * (p - bt->Position());
        const Quat relQ = glm::normalize(inv * q);
        // When the body moves and carries its children, the relative pose stays the same and the
        // compound is left alone. Just a child moved against its body calls for a rebuild.
        if (!SameRelPose(relP, relQ, cs.relPosition, cs.relRotation)) {
            cs.relPosition = relP;
            cs.relRotation = relQ;
            if (cs.inCompound) cs.body->shapeDirty = true;
        }
        // A trigger on a body has its own object, which does not follow the compound and must be
        // placed in the world.
        if (cs.object) PlaceStandalone(cs);
    } else if (cs.group) {
        PlaceInGroup(cs);
    } else if (cs.object) {
        PlaceStandalone(cs);
    }
    cs.version = version;
    WakeBodiesAround(cs);  // where it is now
}

void PhysicsWorldImpl::WakeBodiesAround(const ColliderState& cs) {
    // The built values are asked and not the component's fields, so the first call from
    // SyncCollider judges what stood there before the change and the second what stands there now.
    // A new collider has no shape at the first call.
    if (cs.body || !cs.shape || cs.builtTrigger || cs.kind == ShapeKind::Capsule || bodies.empty()) return;
    btVector3 lo, hi;
    if (cs.group) cs.shape->getAabb(cs.group->shape->getChildTransform(cs.groupChild), lo, hi);
    else if (cs.object) cs.shape->getAabb(cs.object->getWorldTransform(), lo, hi);
    else return;
    // Resting bodies can sit a little above what carries them, so the bounds grow by 0.05 on each
    // side: a slab with its top at 0 still wakes a body whose bounds start at 0.03.
    const btVector3 touch(0.05f, 0.05f, 0.05f);
    lo -= touch;
    hi += touch;
    for (auto& b : bodies) {
        btRigidBody& body = *b->body;
        if (body.isActive() || !body.getBroadphaseHandle()) continue;
        const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
        if (TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) body.activate(true);
    }
}

// ---- taking in changes made by code -------------------------------------------------------------

btTransform PhysicsWorldImpl::BodyTransformFor(const BodyState& bs, const Vec3& pos, const Quat& rot) const {
    // Bullet puts a body's origin at its centre of mass. With the object at (0, 1, 0), unturned,
    // and a centre of (0, 0.5, 0), the body sits at (0, 1.5, 0); ObjectPoseOf takes the same
    // offset off again.
    return ToBt(pos + rot * bs.com, rot);
}

void PhysicsWorldImpl::ObjectPoseOf(const BodyState& bs, Vec3& pos, Quat& rot) const {
    const btTransform& t = bs.body->getWorldTransform();
    rot = glm::normalize(FromBt(t.getRotation()));
    pos = FromBt(t.getOrigin()) - rot * bs.com;
}

void PhysicsWorldImpl::RebuildBodyShape(BodyState& bs) {
    btCompoundShape& compound = *bs.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    Rigidbody* rb = bs.owner;
    Vec3 com(0, 0, 0);
    // A centre given by code is used as it is. Otherwise it is the average of the solid colliders'
    // positions, weighted by the volume of their bounds: volume 1 at x = 0 and volume 3 at x = 4
    // give x = 3.
    if (rb->centerOfMass_.given) {
        com = rb->centerOfMass_.value;
    } else {
        float volume = 0;
        for (ColliderState* cs : bs.colliders) {
            if (!cs->inCompound) continue;
            btVector3 lo, hi;
            cs->shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = hi - lo;
            const float v = std::max(e.x() * e.y() * e.z(), 1e-6f);
            com += cs->relPosition * v;
            volume += v;
        }
        if (volume > 0) com /= volume;
        // Stored so that it can be read from the component; `given` stays as it is, so the next
        // rebuild computes the centre afresh.
        rb->centerOfMass_.value = com;
    }
    bs.com = com;
    int solid = 0;
    for (ColliderState* cs : bs.colliders) {
        if (!cs->inCompound) continue;
        // The compound's origin is the centre of mass, so each child is moved back by it.
        compound.addChildShape(ToBt(cs->relPosition - com, cs->relRotation), cs->shape.get());
        ++solid;
    }
    btRigidBody& body = *bs.body;
    if (solid == 0) {
        // The small sphere gives the body bounds and an inertia although it has no collider.
        // Without contact response it pushes nothing.
        compound.addChildShape(btTransform::getIdentity(), bs.placeholder.get());
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    compound.recalculateLocalAabb();
    // Bullet takes mass 0 as immovable, which suits a kinematic body. The lower limit keeps a
    // dynamic body with mass 0 from turning static.
    const float mass = rb->isKinematic ? 0.0f : std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) compound.calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    const Transform* t = rb->transform;
    // The centre may have changed, and with it the body's origin, so the pose is worked out again
    // from the transform; the object itself stays where it is.
    body.setWorldTransform(BodyTransformFor(bs, t->Position(), t->Rotation()));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    if (body.getBroadphaseHandle()) {
        // Pairs keep collision data made for the old children, so it is thrown away before the new
        // shape is used.
        dynamics.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(),
                                                                                 &dispatcher);
        dynamics.updateSingleAabb(&body);
    }
    bs.builtMass = rb->mass;
    bs.shapeDirty = false;
    body.activate(true);
}

void PhysicsWorldImpl::SyncBody(BodyState& bs) {
    Rigidbody* rb = bs.owner;
    btRigidBody& body = *bs.body;
    if (rb->isKinematic != bs.builtKinematic || bs.builtMass < 0) {
        const bool wasInWorld = body.getBroadphaseHandle() != nullptr;
        // Group and mask are fixed when a body is added, so a change between kinematic and dynamic
        // takes it out of the world and puts it back.
        if (wasInWorld) dynamics.removeRigidBody(&body);
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (rb->isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.forceActivationState(rb->isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        if (rb->isKinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        bs.builtKinematic = rb->isKinematic;
        if (wasInWorld)
            dynamics.addRigidBody(&body, rb->isKinematic ? kGroupKinematicBody : kGroupDynamic,
                                  rb->isKinematic ? (kGroupAll ^ kGroupStatic ^ kGroupKinematicBody) : kGroupAll);
        // The switch also changes the mass between 0 and the real value, and that is set in
        // RebuildBodyShape.
        bs.shapeDirty = true;
        bs.builtGravity = !rb->useGravity;  // re-applied below
    }
    if (rb->mass != bs.builtMass) bs.shapeDirty = true;
    if (rb->useGravity != bs.builtGravity) {
        int flags = body.getFlags();
        if (rb->useGravity) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(dynamics.getGravity());
        } else {
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        bs.builtGravity = rb->useGravity;
        body.activate(true);
    }
    if (rb->constraints != bs.builtConstraints) {
        using RC = RigidbodyConstraints;
        // Bullet's factors act along world axes. They serve for full locks, but FreezeRotationZ is
        // about the body's own axis, so it keeps a factor of 1 here and is enforced in
        // ApplyDragAndLocks.
        body.setLinearFactor(rb->constraints == RC::FreezeAll ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        const bool noTurn = rb->constraints == RC::FreezeAll || rb->constraints == RC::FreezeRotation;
        body.setAngularFactor(noTurn ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        if (noTurn) body.setAngularVelocity(btVector3(0, 0, 0));
        if (rb->constraints == RC::FreezeAll) body.setLinearVelocity(btVector3(0, 0, 0));
        bs.builtConstraints = rb->constraints;
        body.activate(true);
    }
    const Transform* t = rb->transform;
    const uint64_t version = t->WorldVersion();
    // WriteBack stores the version it causes, so a difference here means that something other than
    // the simulation moved the object.
    if (version != bs.version) {
        // Moved by code: a teleport, velocity kept.
        body.setWorldTransform(BodyTransformFor(bs, t->Position(), t->Rotation()));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        if (body.getBroadphaseHandle()) dynamics.updateSingleAabb(&body);
        body.activate(true);
        bs.version = version;
    }
    if (bs.hasMoveTarget) {
        const btTransform target = BodyTransformFor(bs, bs.movePosition, bs.moveRotation);
        body.setWorldTransform(target);
        // For a kinematic body the interpolation pose stays behind on purpose: Bullet gets the
        // body's velocity from the difference between the two, and with it carries or pushes what
        // it touches. The target stays set until WriteBack clears it.
        if (!rb->isKinematic) body.setInterpolationWorldTransform(target);
        body.activate(true);
    }
}

// Costs what changed, not what exists: a city of static boxes that stand still is not looked at.
void PhysicsWorldImpl::SyncFromTransforms() {
    // Bodies come first, then colliders, which may mark groups and bodies dirty; groups and
    // compounds are settled after that, once for the whole batch. A new caller that changes shapes
    // must keep to this order.
    for (auto& b : bodies) SyncBody(*b);
    for (size_t i = 0; i < polled.size(); ++i) SyncCollider(*polled[i]);
    // Syncing moves no transform, so the list does not grow while it is walked.
    for (ColliderState* cs : moved) {
        // Cleared before the sync, so that a later move can put the collider in the list again.
        cs->moved = false;
        SyncCollider(*cs);
    }
    moved.clear();
    SettleGroups();
    for (auto& b : bodies)
        if (b->shapeDirty) RebuildBodyShape(*b);
    for (auto& w : wheels) {
        // A wheel still below its body keeps it, which saves the search. Otherwise the new body is
        // found and both wheel lists are changed along with the pointer, as RemoveBody and
        // RemoveWheel depend on them.
        if (w->body && w->owner->transform->IsChildOf(w->body->owner->transform)) continue;
        BodyState* want = FindBodyFor(w->owner);
        if (want != w->body) {
            if (w->body) std::erase(w->body->wheels, w.get());
            w->body = want;
            if (want) want->wheels.push_back(w.get());
        }
    }
}

// ---- the step -----------------------------------------------------------------------------------

void KalDynamicsWorld::integrateTransforms(btScalar timeStep) {
    // Runs before the base call, which moves the bodies by the velocities set here.
    if (impl) impl->ApplyDragAndLocks(timeStep);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void PhysicsWorldImpl::ApplyDragAndLocks(float dt) {
    for (auto& b : bodies) {
        Rigidbody* rb = b->owner;
        btRigidBody& body = *b->body;
        if (rb->isKinematic || !body.isActive()) continue;
        // Dividing, and not subtracting, means strong drag slows a body towards zero without
        // turning it round. Drag 1 at dt 0.02 gives 1 / 1.02, about 0.98 of the speed. Negative
        // drag counts as none.
        btVector3 v = body.getLinearVelocity() * (1.0f / (1.0f + std::max(rb->drag, 0.0f) * dt));
        btVector3 w = body.getAngularVelocity() * (1.0f / (1.0f + std::max(rb->angularDrag, 0.0f) * dt));
        switch (rb->constraints) {
            case RigidbodyConstraints::None: break;
            case RigidbodyConstraints::FreezeRotationZ: {
                // Column 2 of the basis is the body's own z axis in the world. Taking off the part
                // of the spin along it leaves the rest: (1, 0, 3) with the axis at (0, 0, 1)
                // becomes (1, 0, 0).
                const btVector3 axis = body.getWorldTransform().getBasis().getColumn(2);
                w -= axis * w.dot(axis);
                break;
            }
            case RigidbodyConstraints::FreezeRotation: w.setZero(); break;
            case RigidbodyConstraints::FreezeAll:
                w.setZero();
                v.setZero();
                break;
        }
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
    }
}

void PhysicsWorldImpl::PlaceBodyTriggers(BodyState& bs) {
    for (ColliderState* cs : bs.colliders) {
        if (cs->object) PlaceStandalone(*cs);
        // The body has carried these colliders along, so their new version is recorded as known.
        // Otherwise the next sync would work through each of them for a move that changed nothing
        // between body and child.
        cs->version = cs->owner->transform->WorldVersion();
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (auto& b : bodies) {
        Rigidbody* rb = b->owner;
        // Bodies asleep and kinematic ones without a target have not moved, so their transforms
        // are left alone. The flag is read before the next line clears it, which ends the move
        // request after one step.
        const bool moved = b->hasMoveTarget || (!rb->isKinematic && b->body->isActive());
        b->hasMoveTarget = false;
        if (!moved) continue;
        Vec3 p;
        Quat q;
        ObjectPoseOf(*b, p, q);
        rb->transform->SetPositionAndRotation(p, q);
        // Read after the pose is set, since setting it changes the version. Without this, SyncBody
        // would take the simulation's own movement for a teleport and wake the body in each step.
        b->version = rb->transform->WorldVersion();
        PlaceBodyTriggers(*b);
    }
}

}  // namespace kal
