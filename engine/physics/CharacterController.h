// An upright capsule moved only by Move(displacement): collide-and-slide along walls, climbing
// steps up to stepOffset, walking up slopes up to slopeLimit degrees, stopping against steeper
// ones. It does not fall by itself: the caller adds gravity to the displacement. Dynamic bodies
// bump against it; it is never pushed. Trigger volumes see it (it is a Collider) but never block it.
//
// The capsule stands on the object's position + center; height is the full height, tips included.
#pragma once

#include "engine/physics/Collider.h"

namespace kal {

enum CollisionFlags : int {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterController : public Collider {
    KAL_COMPONENT(CharacterController)
    float height = 2;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45;  // degrees
    // Gap kept between the capsule and what it touches.
    float skinWidth = 0.02f;

    // Moves by `displacement` (world units) and returns what it touched. Also sets the transform.
    int Move(const Vec3& displacement);
    // Standing on ground at the end of the last Move.
    bool IsGrounded() const { return grounded_; }
    CollisionFlags Flags() const { return static_cast<CollisionFlags>(flags_); }
    // What the last Move achieved, divided by the frame time.
    Vec3 Velocity() const { return velocity_; }

    static void Describe(TypeBuilder<CharacterController>& t);

private:
    bool grounded_ = false;
    int flags_ = CollisionNone;
    Vec3 velocity_{0, 0, 0};
};

}  // namespace kal
