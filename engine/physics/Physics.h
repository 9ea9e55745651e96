// The physics module: one Bullet world per game World, stepped in the fixed step, plus ray casts.
//
// Frame order: FixedUpdate of every component, then PhysicsWorld::FixedStep, which
//   1. takes in poses that code changed (moved or re-parented objects teleport their bodies and
//      colliders; kinematic bodies follow their objects),
//   2. runs the wheels, steps the simulation once by dt, writes body poses back to the objects,
//   3. raises trigger enter/exit events.
// Units: scene units (metres), seconds, kilograms, newtons; angular velocities in radians/s.
//
// Trigger events: a trigger volume and another collider overlap; at least one of the two belongs
// to a Rigidbody or is a CharacterController (two static colliders never report each other).
// Enter and exit come once each, on every component of both objects (and of the rigidbody's object
// when the collider sits on a child of it). Disabling or destroying either collider ends the
// overlap silently: no exit. Switching a trigger to solid ends it with an exit; switching it back
// while still overlapping enters again.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace kal {

class Collider;
class Rigidbody;
struct PhysicsWorldImpl;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    // The body the collider belongs to, null for a static collider or a character capsule.
    Rigidbody* rigidbody = nullptr;
};

struct RaycastOptions {
    // Trigger volumes are hit unless this is false.
    bool hitTriggers = true;
    // Colliders of this body (solid and trigger) are not hit.
    const Rigidbody* ignoreBody = nullptr;
    // This one collider is not hit (e.g. a character's own capsule).
    const Collider* ignoreCollider = nullptr;
};

class PhysicsWorld : public EngineModule {
public:
    // Adds itself to `world` as a module and as the PhysicsWorld service.
    explicit PhysicsWorld(World& world);
    // Detaches every component still registered (they fall back to doing nothing) and leaves
    // the world.
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    // The nearest hit along `direction` (need not be unit length) within `maxDistance`.
    // A ray that starts inside a collider does not hit that collider.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const RaycastOptions& options = {});

    // The service of the current world, or null.
    static PhysicsWorld* Current();

    PhysicsWorldImpl& Impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

namespace Physics {
// Ray cast in the current world's physics; false (and no hit) when there is no physics module.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             const RaycastOptions& options = {});
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f);
}  // namespace Physics

// Registers Rigidbody, BoxCollider, MeshCollider, WheelCollider and CharacterController.
void RegisterPhysicsComponents();

}  // namespace kal
