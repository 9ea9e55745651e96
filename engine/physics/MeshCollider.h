// A static triangle mesh for city pieces that boxes do not fit. Always static: it never joins a
// Rigidbody, and it follows its object only when code moves the object. Triangles are index
// triples into `vertices` (object frame, scaled with the object); a bad index drops the mesh with
// an error in the log. Call SetMesh (or change the fields and call Rebuild) after enabling.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace kal {

class MeshCollider : public Collider {
    KAL_COMPONENT(MeshCollider)
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    void SetMesh(std::vector<Vec3> verts, std::vector<int> tris);
    void Rebuild();

    static void Describe(TypeBuilder<MeshCollider>& t) {
        DescribeCommon(t);
        t.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
    }
};

}  // namespace kal
