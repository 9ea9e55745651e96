// A box: `size` is the full edge length along the object's axes, scaled with the object.
// Size, centre and trigger flag may change at run time; the change applies in the next step.
#pragma once

#include "engine/physics/Collider.h"

namespace kal {

class BoxCollider : public Collider {
    KAL_COMPONENT(BoxCollider)
    Vec3 size{1, 1, 1};

    static void Describe(TypeBuilder<BoxCollider>& t) {
        DescribeCommon(t);
        t.Field("size", &BoxCollider::size, FieldRange{0, 1e5});
    }
};

}  // namespace kal
