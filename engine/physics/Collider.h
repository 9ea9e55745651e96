// The common base of every collider: box, static mesh and the character capsule.
//
// A collider on an object that has a Rigidbody, or below one, is part of that body (the nearest
// enabled body up the parent chain). Any other collider is static: it stays where it is unless
// code moves its object. Colliders exist in the physics world while enabled and active.
//
// Changes by code reach the physics world before the next step or query: moves always; changes
// of the size, centre or trigger flag at once too, except on an object marked static
// (GameObject::isStatic, scenery expected not to change), where they apply when the object next
// moves or the collider is enabled again (or within its first step, when code sets the fields
// right after adding the component). So a city of static boxes costs a step nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Rigidbody;
struct ColliderState;

class Collider : public Component {
    KAL_COMPONENT(Collider)
    // A trigger volume reports overlaps (OnTriggerEnter/OnTriggerExit) and blocks nothing.
    // May be switched at run time.
    bool isTrigger = false;
    // Centre of the shape in the object's own frame (scaled with the object).
    Vec3 center{0, 0, 0};

    // The body this collider belongs to, null when static.
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    template <class C>
    static void DescribeCommon(TypeBuilder<C>& t) {
        t.template Field<bool>("isTrigger", &C::isTrigger).template Field<Vec3>("center", &C::center);
    }

    ColliderState* state = nullptr;  // owned by the physics world while registered
};

}  // namespace kal
