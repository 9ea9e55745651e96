#include "game/vehicles/BlobShadow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/DayNight.h"

namespace kal {

namespace {

constexpr float kLift = 0.03f;  // above the ground, against depth fighting

}  // namespace

MaterialPtr BlobShadow::Look() {
    static MaterialPtr day, night;
    MaterialPtr& m = DayNight::night ? night : day;
    if (!m) {
        m = std::make_shared<Material>("ContactShadow");
        m->transparent = true;
        m->unlit = true;
        m->color = Color(0, 0, 0, DayNight::night ? 0.2f : 0.32f);
    }
    return m;
}

void BlobShadow::AddPatch(Mesh& mesh, const Vec3& centre, const Vec2& size, float yaw, bool round) {
    if (mesh.subMeshes.empty()) mesh.subMeshes.push_back({0, 0});
    // Three layers, each smaller and a little higher than the last: the see-through black adds
    // up towards the middle, a soft edge without a picture to sample (costly on software GL).
    for (int layer = 0; layer < 3; ++layer) {
        const float scale = 1 - 0.25f * layer;
        const float turn = glm::radians(yaw + (round ? 45.0f * layer : 0.0f));
        const float c = std::cos(turn), s = std::sin(turn);
        const Vec3 across = Vec3(c, 0, -s) * (size.x * 0.5f * scale), along = Vec3(s, 0, c) * (size.y * 0.5f * scale);
        const Vec3 mid = centre + Vec3(0, 0.004f * layer, 0);
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        const Vec3 corner[4] = {mid - across - along, mid + across - along, mid + across + along, mid - across + along};
        for (int i = 0; i < 4; ++i) mesh.vertices.push_back({corner[i], Vec3(0, 1, 0), Vec2(0)});
        // Clockwise seen from above: the front face looks up.
        for (uint32_t k : {0u, 3u, 2u, 0u, 2u, 1u}) mesh.indices.push_back(base + k);
    }
    mesh.subMeshes.back().indexCount = static_cast<uint32_t>(mesh.indices.size());
    mesh.RecalculateBounds();
    mesh.MarkChanged();
}

Vec2 BlobShadow::Footprint(GameObject& root) {
    Vec3 lo(1e30f), hi(-1e30f);
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
        const MeshPtr& mesh = r->GetMesh();
        if (!mesh || mesh->vertices.empty()) continue;
        const Mat4 toRoot = root.transform.WorldToLocal() * r->transform->LocalToWorld();
        for (int i = 0; i < 8; ++i) {
            const Vec3 p((i & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                         (i & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                         (i & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
            const Vec3 q = Vec3(toRoot * Vec4(p, 1));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    if (lo.x > hi.x) return Vec2(0);
    return Vec2(std::max(std::abs(lo.x), std::abs(hi.x)), std::max(std::abs(lo.z), std::abs(hi.z)));
}

void BlobShadow::Start() {
    if (size.x <= 0 || size.y <= 0) {
        // A little wider and longer than the model, as the ambient light is blocked round it.
        const Vec2 half = Footprint(*gameObject);
        size = Vec2(half.x * 2.3f, half.y * 2.1f);
    }
    GameObject* go = gameObject->world->CreateObject("ContactShadow");
    auto mesh = std::make_shared<Mesh>();
    AddPatch(*mesh, Vec3(0), size, 0, false);
    go->AddComponent<MeshFilter>()->SetMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Look());
    // Not a child: the patch stays flat on the ground whatever the object leans or pitches; it
    // goes with the object when it is hidden or destroyed (OnDisable, OnDestroy below).
    patch_ = go;
    Place();
}

void BlobShadow::LateUpdate() {
    if (!patch_) return;
    const Vec3 p = transform->Position();
    const Vec3 f = transform->Forward();
    const float yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    if (glm::length(p - placedFrom_) > 0.01f || std::abs(yaw - placedYaw_) > 0.5f) Place();
}

void BlobShadow::OnEnable() {
    if (patch_) Place();
}

void BlobShadow::OnDisable() {
    if (GameObject* go = patch_.Get()) go->SetActive(false);
}

void BlobShadow::OnDestroy() {
    if (GameObject* go = patch_.Get()) gameObject->world->Destroy(go);
}

void BlobShadow::Place() {
    GameObject* go = patch_.Get();
    if (!go) return;
    const Vec3 p = transform->Position();
    const Vec3 f = transform->Forward();
    const float yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    placedFrom_ = p;
    placedYaw_ = yaw;
    RaycastHit hit;
    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = GetComponent<Rigidbody>();
    const bool ground = Physics::Raycast(p + Vec3(0, 0.3f, 0), Vec3(0, -1, 0), reach + 0.3f, hit, options);
    go->SetActive(ground);
    if (ground) go->transform.SetPositionAndRotation(Vec3(p.x, hit.point.y + kLift, p.z), math::Euler(0, yaw, 0));
}

void BlobShadow::Describe(TypeBuilder<BlobShadow>& t) {
    t.Field("size", &BlobShadow::size).Field("reach", &BlobShadow::reach);
}

}  // namespace kal
