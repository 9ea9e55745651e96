// Bullet-side state of the physics module. Engine-internal: game code never includes this.
//
// Layout: every enabled collider has a ColliderState. A solid collider on a body is a child shape
// of the body's compound; a solid box on an object marked static (scenery) is a child shape of
// the static group of its region, one btCollisionObject for many boxes, so Bullet's per-object
// work in every step does not grow with the city; every other collider (static, trigger, mesh,
// capsule) owns its own btCollisionObject. Trigger objects sit in no broadphase pairs (mask 0)
// and are queried with contactTest after each step, which does a real overlap test (no stale
// pairs); a trigger that does not move is queried only while something moving is near it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace kal {

class Collider;
class Rigidbody;
class WheelCollider;
class CharacterController;
struct BodyState;

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Broadphase groups (Bullet's default bits, plus our own).
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematicBody = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kGroupCharacter = btBroadphaseProxy::CharacterFilter;
constexpr int kGroupAll = btBroadphaseProxy::AllFilter;

// btCollisionObject user index marks what the object is.
enum ObjectKind : int { kKindCollider = 1, kKindBody = 2, kKindStaticGroup = 3 };

// Side of the square regions static scenery is grouped by.
constexpr float kStaticGroupSize = 128;

struct StaticGroup {
    std::pair<int, int> key;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool dirty = false;  // its bounds to recompute before the next step or query
};

enum class ShapeKind { Box, Capsule, Mesh, Other };

struct ColliderState {
    ColliderState(PhysicsWorldImpl* world, Collider* c);
    PhysicsWorldImpl* const impl;
    Collider* owner = nullptr;
    ShapeKind kind = ShapeKind::Other;
    std::unique_ptr<btCollisionShape> shape;
    // Mesh data kept alive for the mesh shape.
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    // Own object when not a compound child.
    std::unique_ptr<btCollisionObject> object;
    BodyState* body = nullptr;
    bool inCompound = false;
    // A child of a static group, at this index of the group's compound.
    StaticGroup* group = nullptr;
    int groupChild = -1;
    // The last FindOverlaps that queried this trigger.
    uint64_t overlapQuery = 0;
    // What the Bullet side was built from; a difference triggers a rebuild or move.
    uint64_t version = 0;
    Vec3 builtSize{0, 0, 0}, builtCenter{0, 0, 0}, builtScale{0, 0, 0};
    float builtRadius = 0, builtHeight = 0;
    bool builtTrigger = false;
    bool needsRebuild = true;
    // Pose relative to the body's object (compound children and body triggers).
    Vec3 relPosition{0, 0, 0};
    Quat relRotation{1, 0, 0, 0};
    size_t index = 0;
    // Registration order: trigger events go out in it, whatever the memory layout.
    uint64_t serial = 0;
    // Moves of the object's transform put the collider in the world's list of what moved.
    TransformWatch watch;
    bool moved = false;
    // Fields polled before every sync: colliders of objects not marked static, and every new
    // one until its first step (code sets the fields right after adding the component).
    size_t polledIndex = SIZE_MAX;
    bool fresh = true;
};

struct WheelState {
    WheelCollider* owner = nullptr;
    BodyState* body = nullptr;
    bool grounded = false;
    Vec3 hitPoint{0, 0, 0}, hitNormal{0, 1, 0}, forwardDir{0, 0, 1}, sidewaysDir{1, 0, 0};
    Collider* hitCollider = nullptr;
    float load = 0, forwardSlip = 0, sidewaysSlip = 0;
    // Distance from the mount down to the wheel centre, after the last step.
    float travel = 0;
    bool travelValid = false;
    bool castValid = false;
    uint64_t castVersion = 0;
    float spinDegrees = 0;
    // The brake torque of the last step: letting go of the brake wakes a body at rest.
    float lastBrakeTorque = 0;
    float rpm = 0;
    size_t index = 0;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> colliders;  // solid children and triggers riding along
    std::vector<WheelState*> wheels;
    uint64_t version = 0;
    Vec3 com{0, 0, 0};  // in the object's frame
    bool shapeDirty = true;
    float builtMass = -1;
    bool builtKinematic = false;
    bool builtGravity = true;
    RigidbodyConstraints builtConstraints = RigidbodyConstraints::None;
    bool hasMoveTarget = false;
    Vec3 movePosition{0, 0, 0};
    Quat moveRotation{1, 0, 0, 0};
    size_t index = 0;
};

// Applies drag and the body-frame rotation locks between the solver and the integration, so
// they hold against contacts too.
class KalDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    PhysicsWorldImpl* impl = nullptr;
    void integrateTransforms(btScalar timeStep) override;
};

struct TriggerPair {
    Collider* trigger;
    Collider* other;
    bool operator<(const TriggerPair& o) const { return trigger != o.trigger ? trigger < o.trigger : other < o.other; }
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl();
    ~PhysicsWorldImpl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    KalDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderState>> colliders;
    // Colliders whose transform moved since the last sync, and those whose fields are polled.
    std::vector<ColliderState*> moved;
    std::vector<ColliderState*> polled;
    std::map<std::pair<int, int>, std::unique_ptr<StaticGroup>> groups;
    std::vector<StaticGroup*> dirtyGroups;
    std::vector<ColliderState*> characters;
    uint64_t overlapQueries = 0;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<std::unique_ptr<WheelState>> wheels;
    // Pairs overlapping after the last step, with life tokens to tell destroyed ones.
    std::set<TriggerPair> pairs;
    float lastDt = 0.02f;
    uint64_t nextSerial = 1;

    // Registration (component OnEnable / OnDisable).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddWheel(WheelCollider* w);
    void RemoveWheel(WheelCollider* w);
    void DetachAll();

    // Step parts.
    // Takes in what changed since the last call: bodies, moved colliders, polled fields.
    void SyncFromTransforms();
    static void ColliderMoved(TransformWatch& watch);
    void StopPolling(ColliderState& cs);
    // After a step: new colliders of static objects are polled no more.
    void SettleNewColliders();
    void SyncCollider(ColliderState& cs);
    void SyncBody(BodyState& bs);
    void RebuildBodyShape(BodyState& bs);
    void BuildShape(ColliderState& cs);
    void PlaceStandalone(ColliderState& cs);
    void AttachToBody(ColliderState& cs, BodyState* body);
    void DetachFromBody(ColliderState& cs);
    bool WantsGroup(const ColliderState& cs, const BodyState* body) const;
    void JoinGroup(ColliderState& cs);
    void LeaveGroup(ColliderState& cs);
    void PlaceInGroup(ColliderState& cs);
    void MarkDirty(StaticGroup& group);
    // Wakes the sleeping bodies that touch a solid static collider's bounds: Bullet leaves a body
    // at rest where it is when what it rests on goes or moves.
    void WakeBodiesAround(const ColliderState& cs);
    void SettleGroups();
    BodyState* FindBodyFor(const Collider* c) const;
    BodyState* FindBodyFor(const WheelCollider* w) const;
    void PlaceBodyTriggers(BodyState& bs);
    // Character capsule.
    int MoveCharacter(CharacterController& cc, ColliderState& cs, const Vec3& displacement, bool& grounded);
    void UpdateWheels(float dt);
    void UpdateWheel(WheelState& ws, float dt);
    void CastWheel(WheelState& ws);
    void UpdateWheelFrame(WheelState& ws);
    void CastWheelsAfterStep();
    void WriteBack();
    void ApplyDragAndLocks(float dt);
    void FindOverlaps(std::set<TriggerPair>& out);
    void RaiseTriggerEvents(const std::set<TriggerPair>& now);
    void DropPairsOf(const Collider* c);

    // Queries.
    Collider* ColliderOf(const btCollisionObject* obj, const btCollisionShape* childShape, int childIndex) const;
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit,
                 const RaycastOptions& options);

    // The body pose of an object's frame and back (Bullet keeps the centre of mass).
    btTransform BodyTransformFor(const BodyState& bs, const Vec3& pos, const Quat& rot) const;
    void ObjectPoseOf(const BodyState& bs, Vec3& pos, Quat& rot) const;
};

// True for a collider that may take part in queries and events: alive, its object not destroyed,
// enabled and active.
bool ColliderUsable(const Collider* c);
bool IsSolidCollisionObject(const btCollisionObject* obj);
// Exact ray hits on boxes that do not move (Bullet's convex ray test loses precision with the
// size of the box: a few centimetres on a street-sized slab, and rays that miss it). A segment
// starting inside a box does not hit it.
struct BoxRayHits {
    // The segment enters collider `c`'s box at `fraction` of its length through a face of outward
    // `normal`; `obj` is the Bullet object the box belongs to.
    virtual void Hit(const btCollisionObject* obj, Collider* c, float fraction, const btVector3& normal) = 0;

protected:
    ~BoxRayHits() = default;
};
// False when `obj` is neither a box collider of its own nor a static group (Bullet's ray test
// then handles it); else every box of it that the segment from..to enters goes to `out`.
bool RayOntoBoxes(const btCollisionObject* obj, const btVector3& from, const btVector3& to, BoxRayHits& out);

}  // namespace kal
