// Sections: building helpers · unit shapes · shared shapes and merging · scene data
#include "engine/render/Mesh.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/Log.h"

namespace kal {
namespace {

// ---- building helpers ---------------------------------------------------------------------------

const Vec3 kUp(0, 1, 0);

// Appends a triangle whose front faces the side that `facing` points to, whatever order the
// corners come in: every shape then has outward-facing fronts.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vec3& facing) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    // The stored order makes the cross product of the edges point along `facing`. Corners (0,0,0),
    // (1,0,0), (0,0,1) give (0,-1,0), so for an upward facing b and c are swapped.
    if (glm::dot(glm::cross(pb - pa, pc - pa), facing) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Returns the new vertex's index, which the callers use to form triangles.
uint32_t AddVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.vertices.push_back(Vertex{p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A flat rectangle facing `normal`: u runs to the right of someone outside looking at it, v up.
void AddFace(Mesh& m, const Vec3& centre, const Vec3& normal, const Vec3& up, float halfW, float halfH) {
    // `up` must not be parallel to `normal`, or the cross product is zero and cannot be
    // normalized. Normal -Z with up +Y gives right = +X.
    const Vec3 right = glm::normalize(glm::cross(up, -normal));
    const Vec3 r = right * halfW, u = up * halfH;
    const uint32_t a = AddVertex(m, centre - r - u, normal, {0, 0});
    const uint32_t b = AddVertex(m, centre + r - u, normal, {1, 0});
    const uint32_t c = AddVertex(m, centre + r + u, normal, {1, 1});
    const uint32_t d = AddVertex(m, centre - r + u, normal, {0, 1});
    AddTriangle(m, a, b, c, normal);
    AddTriangle(m, a, c, d, normal);
}

// Puts all indices added since the last sub-mesh into a new one, so call it right after adding a
// group's triangles. The start is the sum of the earlier counts, which works because sub-meshes
// follow each other without gaps. With nothing added, the new sub-mesh is empty.
void CloseSubMesh(Mesh& m) {
    uint32_t first = 0;
    for (const SubMesh& s : m.subMeshes) first += s.indexCount;
    m.subMeshes.push_back(SubMesh{first, static_cast<uint32_t>(m.indices.size()) - first});
}

// Scales a unit shape; normals take the inverse scale so they stay perpendicular.
void Finish(Mesh& m, const Vec3& size) {
    // A zero size would divide by zero, so that axis gets 0 instead. Size (2,1,1) turns a normal
    // along (1,1,0) into (0.5,1,0) before normalizing, leaning away from the stretched axis.
    const Vec3 inv(size.x != 0 ? 1 / size.x : 0, size.y != 0 ? 1 / size.y : 0, size.z != 0 ? 1 / size.z : 0);
    for (Vertex& v : m.vertices) {
        v.position *= size;
        const Vec3 n = v.normal * inv;
        const float len = glm::length(n);
        // Flattening can cancel a normal completely, as for an upward face with size.y = 0; the
        // unscaled normal is kept then.
        v.normal = len > 1e-12f ? n / len : v.normal;
    }
    // Shapes that closed their own sub-meshes, like the prism, keep them; the others become a
    // single one.
    if (m.subMeshes.empty()) CloseSubMesh(m);
    m.RecalculateBounds();
}

// Yaw 0 is +Z, 90 is +X and 180 is -Z.
Vec3 YawDirection(float degrees) {
    const float r = degrees * math::kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

// A ring of a surface of revolution about Y: `count` segments at height y and radius r; the
// normal of each vertex turns with it, tilted by ny.
void Ring(Mesh& m, int segments, float y, float radius, float normalY, float normalRadial, float v) {
    // Makes segments + 1 vertices: the last lies where the first does but has u = 0 instead of 1,
    // so the picture does not run backwards across the closing segment.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * math::kPi * static_cast<float>(i) / segments;
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        Vec3 n = dir * normalRadial + Vec3(0, normalY, 0);
        const float len = glm::length(n);
        n = len > 0 ? n / len : kUp;
        AddVertex(m, dir * radius + Vec3(0, y, 0), n, {1 - static_cast<float>(i) / segments, v});
    }
}

// Joins consecutive rings made by Ring; `first` is the index of the first ring's first vertex.
void JoinRings(Mesh& m, uint32_t first, int segments, int ringCount) {
    // The step from a vertex to the one above it in the next ring; it must match the segments + 1
    // vertices Ring adds.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int i = 0; i < segments; ++i) {
            // With 24 segments the stride is 25, so r = 1, i = 0 gives a = 25, b = 26, c = 50, d =
            // 51 from `first`. The repeated seam vertex means b and d need no wrapping.
            const uint32_t a = first + r * stride + i, b = a + 1, c = a + stride, d = c + 1;
            // The normals at two opposite corners add up to a direction pointing out of the
            // surface, which is enough for AddTriangle to choose the winding.
            const Vec3 out = m.vertices[a].normal + m.vertices[d].normal;
            AddTriangle(m, a, b, d, out);
            AddTriangle(m, a, d, c, out);
        }
}

// A flat cap as a fan around its centre. It has its own rim vertices, because sharing those of a
// side wall would share their sideways normals and lose the sharp edge.
void Disc(Mesh& m, int segments, float y, float radius, const Vec3& normal) {
    const uint32_t centre = AddVertex(m, {0, y, 0}, normal, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * math::kPi * static_cast<float>(i) / segments;
        AddVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, normal,
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The rim also repeats its first vertex, so with 24 segments the last triangle uses centre +
    // 25, which exists.
    for (int i = 0; i < segments; ++i) AddTriangle(m, centre, centre + 1 + i, centre + 2 + i, normal);
}

}  // namespace

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the bounds of a mesh
    // that lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// ---- unit shapes --------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::MakeBox(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    const Vec3 sides[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    // Each face has four vertices of its own, so normals stay flat at the edges: 24 vertices and
    // 36 indices in all.
    for (const Vec3& n : sides) AddFace(*m, n * 0.5f, n, kUp, 0.5f, 0.5f);
    // The top and bottom need another up direction, since kUp is parallel to their normals.
    AddFace(*m, {0, 0.5f, 0}, kUp, {0, 0, 1}, 0.5f, 0.5f);
    AddFace(*m, {0, -0.5f, 0}, -kUp, {0, 0, -1}, 0.5f, 0.5f);
    Finish(*m, size);
    return m;
}

// Stacks rings from the bottom pole to the top one. On a sphere around the origin the normal is
// the direction of the position, so the same y and radial serve both.
std::shared_ptr<Mesh> Mesh::MakeSphere(const Vec3& size, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        const float phi = math::kPi * static_cast<float>(r) / rings;  // 0 at the bottom pole
        const float y = -std::cos(phi), radial = std::sin(phi);
        Ring(*m, segments, 0.5f * y, 0.5f * radial, y, radial, static_cast<float>(r) / rings);
    }
    // `rings` counts the bands, so there is one ring more: 16 bands need 17 rings.
    JoinRings(*m, 0, segments, rings + 1);
    Finish(*m, size);
    return m;
}

std::shared_ptr<Mesh> Mesh::MakeCylinder(const Vec3& size, int segments) {
    auto m = std::make_shared<Mesh>();
    // The wall comes first because JoinRings expects its rings to be consecutive from index 0; the
    // caps follow with separate vertices.
    Ring(*m, segments, -1, 0.5f, 0, 1, 0);
    Ring(*m, segments, 1, 0.5f, 0, 1, 1);
    JoinRings(*m, 0, segments, 2);
    Disc(*m, segments, 1, 0.5f, kUp);
    Disc(*m, segments, -1, 0.5f, -kUp);
    Finish(*m, size);
    return m;
}

std::shared_ptr<Mesh> Mesh::MakeCapsule(const Vec3& size, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    // Bottom hemisphere, then the top one: rings from the bottom pole up, the straight middle
    // is the join between the two equators.
    int ringCount = 0;
    for (int half = 0; half < 2; ++half)
        for (int r = 0; r <= rings; ++r) {
            // The bottom half runs from 0 to 90 degrees and the top half from 90 to 180. Both make
            // an equator ring, one at y = -0.5 and one at y = 0.5.
            const float phi = 0.5f * math::kPi * static_cast<float>(r) / rings + half * 0.5f * math::kPi;
            const float y = -std::cos(phi), radial = std::sin(phi);
            const float centreY = half == 0 ? -0.5f : 0.5f;
            // v follows the height, not the ring number: the bottom pole gets 0, the two equators
            // 0.25 and 0.75, the top pole 1.
            Ring(*m, segments, centreY + 0.5f * y, 0.5f * radial, y, radial, (centreY + 0.5f * y + 1) / 2);
            ++ringCount;
        }
    JoinRings(*m, 0, segments, ringCount);
    Finish(*m, size);
    return m;
}

std::shared_ptr<Mesh> Mesh::MakePlane(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    // Half sizes of 5 give the 10 x 10 plane; u runs along +X and v along +Z.
    AddFace(*m, {0, 0, 0}, kUp, {0, 0, 1}, 5, 5);
    Finish(*m, size);
    return m;
}

std::shared_ptr<Mesh> Mesh::MakePrism(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    // The distance from the centre of a triangle of side 1 to its sides, about 0.289; its corners
    // lie twice as far out, about 0.577.
    const float inradius = 0.5f / std::sqrt(3.0f);
    Vec3 corners[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 n = YawDirection(180.0f - 120.0f * k);
        AddFace(*m, n * inradius, n, kUp, 0.5f, 0.5f);
        // Closed inside the loop so that side k becomes sub-mesh k, with 6 indices each.
        CloseSubMesh(*m);
        // Corner k lies 60 degrees of yaw beyond the middle of face k. Face 0 looks along yaw 180,
        // so corner 0 is at yaw 240, or x = -0.5, z = -0.289.
        corners[k] = YawDirection(180.0f - 120.0f * k + 60.0f) * (2 * inradius);
    }
    for (float side : {1.0f, -1.0f}) {
        const Vec3 n(0, side, 0);
        uint32_t idx[3];
        for (int k = 0; k < 3; ++k)
            idx[k] = AddVertex(*m, corners[k] + Vec3(0, 0.5f * side, 0), n, {corners[k].x + 0.5f, corners[k].z + 0.5f});
        // Both caps pass their corners in the same order; AddTriangle turns one round so that each
        // faces outwards.
        AddTriangle(*m, idx[0], idx[1], idx[2], n);
    }
    CloseSubMesh(*m);
    Finish(*m, size);
    return m;
}

// ---- shared shapes and merging ------------------------------------------------------------------

bool Mesh::IsShapeName(const std::string& shape) {
    // Keep these names in step with the chain in Shape: a name accepted only here would pass the
    // scene reader and then give no mesh.
    return shape == "box" || shape == "cylinder" || shape == "sphere" || shape == "capsule" || shape == "plane" ||
           shape == "prism";
}

std::shared_ptr<const Mesh> Mesh::Shape(const std::string& shape, const Vec3& size) {
    using Key = std::tuple<std::string, float, float, float>;
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    // Sizes are compared exactly, so even slightly different ones get separate meshes. Unknown
    // names return before anything is stored.
    const Key key{shape, size.x, size.y, size.z};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m;
    if (shape == "box") m = MakeBox(size);
    else if (shape == "sphere") m = MakeSphere(size);
    else if (shape == "cylinder") m = MakeCylinder(size);
    else if (shape == "capsule") m = MakeCapsule(size);
    else if (shape == "plane") m = MakePlane(size);
    else if (shape == "prism") m = MakePrism(size);
    else return nullptr;
    cache[key] = m;
    return m;
}

std::shared_ptr<Mesh> Mesh::Merge(const std::vector<MeshPart>& parts) {
    int slots = 1;
    // One slot more than the highest used. Parts in slots 0 and 2 give three sub-meshes with the
    // middle one empty, so sub-mesh numbers still equal slots. No parts at all give one empty
    // sub-mesh.
    for (const MeshPart& p : parts) slots = std::max(slots, p.slot + 1);
    std::vector<std::vector<uint32_t>> bySlot(static_cast<size_t>(slots));
    auto m = std::make_shared<Mesh>();
    for (const MeshPart& p : parts) {
        MeshPtr shape = Shape(p.shape, p.size);
        if (!shape) {
            log::Error("mesh part of unknown shape \"" + p.shape + "\" left out");
            continue;
        }
        const Quat rot = math::Euler(p.rotation);
        // Taken before this part's vertices are added, since the shape's indices count from 0 and
        // must be shifted past the earlier parts.
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        // Works on a copy of each vertex, because the shape itself is shared.
        for (Vertex v : shape->vertices) {
            // The size is already in the shape, so the order is scale, rotate about the part's own
            // centre, then move.
            v.position = p.position + rot * v.position;
            v.normal = rot * v.normal;
            m->vertices.push_back(v);
        }
        // A negative slot, which the scene reader refuses but code can set, goes to slot 0.
        auto& out = bySlot[static_cast<size_t>(std::max(0, p.slot))];
        for (uint32_t i : shape->indices) out.push_back(base + i);
    }
    for (const auto& indices : bySlot) {
        m->indices.insert(m->indices.end(), indices.begin(), indices.end());
        // Must follow each slot's indices directly, so the range covers that slot alone.
        CloseSubMesh(*m);
    }
    m->RecalculateBounds();
    return m;
}

// ---- scene data ---------------------------------------------------------------------------------

std::string FieldCodec<MeshPart>::Read(const Json& v, MeshPart& out, FieldContext& ctx) {
    if (!v.is_object()) return "expected a mesh part object";
    // Members left out keep the defaults of MeshPart. `out` is written only after all members
    // pass.
    MeshPart p;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        std::string e;
        if (key == "shape") {
            e = FieldCodec<std::string>::Read(*it, p.shape, ctx);
            if (e.empty() && !Mesh::IsShapeName(p.shape))
                e = "unknown shape (box, cylinder, sphere, capsule, plane, prism)";
        } else if (key == "size") e = FieldCodec<Vec3>::Read(*it, p.size, ctx);
        else if (key == "position") e = FieldCodec<Vec3>::Read(*it, p.position, ctx);
        else if (key == "rotation") e = FieldCodec<Vec3>::Read(*it, p.rotation, ctx);
        else if (key == "slot") {
            e = FieldCodec<int>::Read(*it, p.slot, ctx);
            // The upper limit also bounds Merge, which makes a list for every slot up to the
            // highest: at most 64 for parts read here.
            if (e.empty() && (p.slot < 0 || p.slot > 63)) e = "a material slot from 0 to 63";
        } else e = "unknown member (shape, size, position, rotation, slot)";
        if (!e.empty()) return "\"" + key + "\": " + e;
    }
    out = p;
    return {};
}

}  // namespace kal
