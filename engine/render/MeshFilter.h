// Which mesh an object shows: one basic shape, or several merged (see Mesh.h for the shapes).
//
// Scene data:
//   {"type": "MeshFilter", "shape": "cylinder", "size": [0.6, 0.1, 0.6]}
//   {"type": "MeshFilter", "parts": [{"shape": "box", "size": [1, 0.5, 2]},
//                                    {"shape": "cylinder", "size": [0.6, 0.1, 0.6],
//                                     "position": [0, -0.3, 0.8], "rotation": [0, 0, 90], "slot": 1}]}
// With "parts" the shape and size are ignored. Code may also set a mesh of its own (SetMesh).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace kal {

class MeshFilter : public Component {
    KAL_COMPONENT(MeshFilter)
    std::string shape = "box";
    Vec3 size{1, 1, 1};
    std::vector<MeshPart> parts;

    // The mesh, built from the fields on first use.
    const MeshPtr& GetMesh();
    // Replaces the mesh; null goes back to the fields.
    void SetMesh(MeshPtr mesh);
    // Rebuilds from the fields after code changed them.
    void Rebuild();
    // Changes whenever the mesh is replaced or rebuilt.
    uint64_t Version() const { return version_; }

    static void Describe(TypeBuilder<MeshFilter>& t);

private:
    void Build();
    void TellRenderers();
    MeshPtr mesh_;
    bool built_ = false;
    uint64_t version_ = 1;
};

}  // namespace kal
