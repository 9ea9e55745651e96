// Triangle meshes: the basic shapes the city and the vehicles are built from, and meshes merged
// from several shapes.
//
// Unit shapes (before any size): box 1 x 1 x 1; sphere of diameter 1; cylinder and capsule of
// diameter 1 and height 2 along Y; plane 10 x 10 on XZ facing up (+Y); prism: a three-sided
// prism along Y, height 1, its cross-section an equilateral triangle of side 1. All are
// centred on the origin.
//
// Sub-meshes pick the material slot they draw with (slot i uses the renderer's material i, the
// last material when there are fewer). Every shape is one sub-mesh except the prism: its side
// faces are sub-meshes 0, 1 and 2, each carrying the whole picture (u left to right seen from
// outside, v bottom to top), and its two end caps sub-mesh 3. Side face k faces outwards at a
// yaw of 180 - 120 * k degrees, so face 0 looks along -Z, towards a camera looking along +Z, and
// turning the prism by +120 degrees about Y brings the next face to the front.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace kal {

struct Vertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0, 0};
};

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// One shape placed inside a merged mesh, as scene data writes it:
//   {"shape": "box", "size": [1, 0.2, 2], "position": [0, 0.5, 0], "rotation": [0, 45, 0], "slot": 1}
// `rotation` is an Euler triple in degrees; `slot` is the material slot of the whole part.
struct MeshPart {
    std::string shape = "box";
    Vec3 size{1, 1, 1};
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    int slot = 0;
};

class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    // Optional, one per vertex: multiplies the material's colour (none: white). The renderer's
    // static batches carry their materials' colours here, so one draw covers many materials.
    std::vector<Color> colors;
    // Axis-aligned bounds in the mesh's own frame.
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Recomputes the bounds; call after changing the vertices.
    void RecalculateBounds();
    // Marks the GPU copy stale after the vertices or indices changed.
    void MarkChanged() { ++version_; }
    uint64_t Version() const { return version_; }

    // The shape names scene data uses: "box", "cylinder", "sphere", "capsule", "plane", "prism".
    static bool IsShapeName(const std::string& shape);
    // A unit shape scaled by `size` on each axis; null for an unknown name. Equal requests share
    // one mesh (meshes are not meant to be changed in place once shared).
    static std::shared_ptr<const Mesh> Shape(const std::string& shape, const Vec3& size = Vec3(1, 1, 1));
    // The parts merged into one mesh; each part's triangles go to the sub-mesh of its slot.
    static std::shared_ptr<Mesh> Merge(const std::vector<MeshPart>& parts);
    // Builders for the unit shapes (not shared, free to change).
    static std::shared_ptr<Mesh> MakeBox(const Vec3& size);
    static std::shared_ptr<Mesh> MakeSphere(const Vec3& size, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> MakeCylinder(const Vec3& size, int segments = 24);
    static std::shared_ptr<Mesh> MakeCapsule(const Vec3& size, int segments = 24, int rings = 8);
    static std::shared_ptr<Mesh> MakePlane(const Vec3& size);
    static std::shared_ptr<Mesh> MakePrism(const Vec3& size);

private:
    uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<const Mesh>;

template <>
struct FieldCodec<MeshPart> {
    static const char* Name() { return "mesh part"; }
    static std::string Read(const Json& v, MeshPart& out, FieldContext& ctx);
};

}  // namespace kal
