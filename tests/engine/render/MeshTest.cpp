#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderComponents.h"
#include "support/Harness.h"

namespace kal {
namespace {

struct ShapeCase {
    const char* shape;
    Vec3 size;
    Vec3 expectMin, expectMax;
};

// Every basic shape is closed and convex (the plane aside), so each triangle's front must face
// away from the centre and its vertex normals must agree with that side; a flipped triangle
// would be culled and leave a hole.
TEST(Mesh, ShapesFaceOutwardWithUnitNormalsAndExpectedBounds) {
    const ShapeCase cases[] = {
        {"box", {1, 1, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"box", {2, 0.5f, 4}, {-1, -0.25f, -2}, {1, 0.25f, 2}},
        {"sphere", {1, 1, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {2, 1, 3}, {-1, -0.5f, -1.5f}, {1, 0.5f, 1.5f}},
        {"cylinder", {1, 1, 1}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {1, 1, 1}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"prism", {1, 1, 1}, {-0.5f, -0.5f, -0.2887f}, {0.5f, 0.5f, 0.5774f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape));
        MeshPtr m = Mesh::Shape(c.shape, c.size);
        ASSERT_TRUE(m);
        ASSERT_GT(m->TriangleCount(), 0);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m->boundsMin[axis], c.expectMin[axis], 2e-3f);
            EXPECT_NEAR(m->boundsMax[axis], c.expectMax[axis], 2e-3f);
        }
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vertex& a = m->vertices[m->indices[t]];
            const Vertex& b = m->vertices[m->indices[t + 1]];
            const Vertex& d = m->vertices[m->indices[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-7f) continue;  // the pole fans of round shapes
            const Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
            ASSERT_GT(glm::dot(face, centroid), 0) << "triangle " << t / 3 << " faces inwards";
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
            ASSERT_NEAR(glm::length(a.normal), 1, 1e-4f);
        }
        uint32_t covered = 0;
        for (const SubMesh& s : m->subMeshes) covered += s.indexCount;
        EXPECT_EQ(covered, m->indices.size());
    }
}

TEST(Mesh, PlaneFacesUpAndSharedShapesAreReused) {
    MeshPtr plane = Mesh::Shape("plane");
    ASSERT_TRUE(plane);
    EXPECT_NEAR(plane->boundsMax.x - plane->boundsMin.x, 10, 1e-5f);
    for (const Vertex& v : plane->vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    const Vertex& a = plane->vertices[plane->indices[0]];
    const Vertex& b = plane->vertices[plane->indices[1]];
    const Vertex& c = plane->vertices[plane->indices[2]];
    EXPECT_GT(glm::cross(b.position - a.position, c.position - a.position).y, 0);
    EXPECT_EQ(Mesh::Shape("box", {1, 2, 3}), Mesh::Shape("box", {1, 2, 3}));
    EXPECT_NE(Mesh::Shape("box", {1, 2, 3}), Mesh::Shape("box", {1, 2, 4}));
    EXPECT_EQ(Mesh::Shape("torus"), nullptr);
}

// The billboard turns its prism in steps of 120 degrees and expects face k in front after k
// steps: face k must look along -Z once the prism is turned by k * 120 degrees about Y, and its
// picture must read left to right for a viewer in front.
TEST(Mesh, PrismFaceKComesToTheFrontAfterKTurns) {
    MeshPtr m = Mesh::Shape("prism");
    ASSERT_EQ(m->subMeshes.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const SubMesh& s = m->subMeshes[static_cast<size_t>(k)];
        ASSERT_EQ(s.indexCount, 6u);
        const Quat turn = math::Euler(0, 120.0f * k, 0);
        const Vertex& v0 = m->vertices[m->indices[s.firstIndex]];
        const Vec3 n = turn * v0.normal;
        EXPECT_NEAR(n.z, -1, 1e-4f);
        // Seen from the front (viewer at -Z looking along +Z, right is +X), u grows to the right.
        float uAtLeft = 2, uAtRight = -1, xLeft = 1e9f, xRight = -1e9f;
        for (uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i) {
            const Vertex& v = m->vertices[m->indices[i]];
            const float x = (turn * v.position).x;
            if (x < xLeft) xLeft = x, uAtLeft = v.uv.x;
            if (x > xRight) xRight = x, uAtRight = v.uv.x;
        }
        EXPECT_FLOAT_EQ(uAtLeft, 0);
        EXPECT_FLOAT_EQ(uAtRight, 1);
    }
}

TEST(Mesh, MergePlacesPartsAndGroupsThemBySlot) {
    std::vector<MeshPart> parts = {
        {"box", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0},
        {"box", {2, 1, 1}, {0, 0, 5}, {0, 90, 0}, 2},
        {"sphere", {1, 1, 1}, {0, 3, 0}, {0, 0, 0}, 0},
    };
    auto m = Mesh::Merge(parts);
    ASSERT_EQ(m->subMeshes.size(), 3u);
    EXPECT_EQ(m->subMeshes[0].indexCount, Mesh::Shape("box")->indices.size() + Mesh::Shape("sphere")->indices.size());
    EXPECT_EQ(m->subMeshes[1].indexCount, 0u);
    EXPECT_EQ(m->subMeshes[2].indexCount, Mesh::Shape("box", {2, 1, 1})->indices.size());
    // The turned 2-wide box spans z 4..6 and x -0.5..0.5.
    EXPECT_NEAR(m->boundsMax.z, 6, 1e-4f);
    EXPECT_NEAR(m->boundsMin.y, -0.5f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.y, 3.5f, 1e-4f);
    for (uint32_t i = m->subMeshes[2].firstIndex; i < m->subMeshes[2].firstIndex + m->subMeshes[2].indexCount; ++i)
        EXPECT_LE(std::abs(m->vertices[m->indices[i]].position.x), 0.5f + 1e-4f);
}

TEST(Mesh, SceneDataBuildsMergedMeshesAndNamesBadParts) {
    RegisterRenderComponents();
    test::Harness h;
    h.assets.AddTemplate(R"({"name": "Kart", "components": [
        {"type": "MeshFilter", "parts": [{"shape": "box", "size": [1, 0.5, 2]},
                                         {"shape": "cylinder", "position": [0, -0.3, 0.8], "rotation": [0, 0, 90], "slot": 1}]}]})");
    GameObject* kart = h.world.Instantiate("Kart");
    ASSERT_TRUE(kart);
    MeshPtr m = kart->GetComponent<MeshFilter>()->GetMesh();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->subMeshes.size(), 2u);

    test::ExpectTemplatesRejected(
        h.assets,
        {
            R"({"name": "Bad1", "components": [{"type": "MeshFilter", "parts": [{"shape": "donut"}]}]})",
            R"({"name": "Bad2", "components": [{"type": "MeshFilter", "parts": [{"shape": "box", "colour": 1}]}]})",
            R"({"name": "Bad3", "components": [{"type": "MeshFilter", "parts": [{"slot": -1}]}]})",
        },
        "parts");
}

}  // namespace
}  // namespace kal
