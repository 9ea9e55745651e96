/*
 * Connects collider components to the physics world: enabling registers a collider, disabling
 * removes it, and between the two `state` links it to its physics data. Without a current world
 * both do nothing.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kal {

Rigidbody* Collider::AttachedRigidbody() const { return state && state->body ? state->body->owner : nullptr; }

void Collider::OnEnable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->Impl().RemoveCollider(this);
}

void MeshCollider::SetMesh(std::vector<Vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    triangles = std::move(tris);
    Rebuild();
}

// Only marks the shape as out of date; no building happens here. Without `state` the call has no
// effect, though the mesh fields keep their new values.
void MeshCollider::Rebuild() {
    if (state) state->needsRebuild = true;
}

void RegisterPhysicsComponents() {
    RegisterComponent<Rigidbody>();
    RegisterComponent<BoxCollider>();
    RegisterComponent<MeshCollider>();
    RegisterComponent<WheelCollider>();
    RegisterComponent<CharacterController>();
}

}  // namespace kal
