#include "game/world/ContactShadows.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicles/BlobShadow.h"

namespace kal {

namespace {

// Where the things of a merged mesh stand: the centres of its lowest vertices, grouped by place
// (vertices nearer than `spread` on the ground belong to one thing), in world space.
std::vector<Vec3> Feet(const MeshRenderer& r, float spread) {
    std::vector<Vec3> feet;
    const MeshPtr& mesh = const_cast<MeshRenderer&>(r).GetMesh();
    if (!mesh || mesh->vertices.empty()) return feet;
    const Mat4& toWorld = r.transform->LocalToWorld();
    std::vector<Vec3> points;
    float lowest = 1e30f;
    for (const Vertex& v : mesh->vertices) {
        points.push_back(Vec3(toWorld * Vec4(v.position, 1)));
        lowest = std::min(lowest, points.back().y);
    }
    struct Group {
        Vec3 sum{0};
        float low = 1e30f;
        int n = 0;
    };
    std::vector<Group> groups;
    for (const Vec3& p : points) {
        if (p.y > lowest + 0.4f) continue;  // trunks and posts stand on the pavement or the grass
        Group* in = nullptr;
        for (Group& g : groups) {
            const Vec3 c = g.sum / float(g.n);
            if (std::abs(c.x - p.x) < spread && std::abs(c.z - p.z) < spread) {
                in = &g;
                break;
            }
        }
        if (!in) in = &groups.emplace_back();
        in->sum += p;
        in->low = std::min(in->low, p.y);
        ++in->n;
    }
    for (const Group& g : groups) {
        const Vec3 c = g.sum / float(g.n);
        feet.push_back(Vec3(c.x, g.low + 0.03f, c.z));
    }
    return feet;
}

}  // namespace

void ContactShadows::Start() {
    patches_ = 0;
    Transform* city = transform->Parent() ? transform->Parent() : transform;
    for (MeshRenderer* r : city->gameObject->GetComponentsInChildren<MeshRenderer>(true)) {
        const std::string& name = r->gameObject->name;
        const bool trees = name == "Arvores", posts = name == "Postes";
        if (!trees && !posts) continue;
        auto mesh = std::make_shared<Mesh>();
        for (const Vec3& foot : Feet(*r, trees ? 1.0f : 0.6f)) {
            BlobShadow::AddPatch(*mesh, foot, trees ? treeSize : postSize, 0, true);
            ++patches_;
        }
        if (mesh->vertices.empty()) continue;
        // Beside the scenery, in world space like the scenery's own merged mesh.
        GameObject* go = gameObject->world->CreateObject(name + "Sombras", r->transform->Parent());
        go->transform.SetPositionAndRotation(Vec3(0), math::Identity());
        go->AddComponent<MeshFilter>()->SetMesh(mesh);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(BlobShadow::Look());
    }
}

void ContactShadows::Describe(TypeBuilder<ContactShadows>& t) {
    t.Field("treeSize", &ContactShadows::treeSize).Field("postSize", &ContactShadows::postSize);
}

}  // namespace kal
