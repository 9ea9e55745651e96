#include "engine/render/MeshRenderer.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

void MeshRenderer::EnsureMaterials() {
    if (materialsReady_) return;
    materialsReady_ = true;
    const Assets* assets = gameObject && gameObject->world ? gameObject->world->GetAssets() : nullptr;
    const std::string dir = assets ? assets->Dir() : std::string();
    shared_.clear();
    for (const MaterialDesc& desc : materials) shared_.push_back(SharedMaterialFor(desc, dir));
    if (shared_.empty()) shared_.push_back(SharedMaterialFor(MaterialDesc{}, dir));
    own_.assign(shared_.size(), false);
    ++materialVersion_;
}

std::vector<Material*> MeshRenderer::GetMaterials() {
    EnsureMaterials();
    std::vector<Material*> out;
    for (size_t i = 0; i < shared_.size(); ++i) {
        if (!own_[i]) {
            shared_[i] = shared_[i]->Copy(shared_[i]->name + " (Instance)");
            own_[i] = true;
            ++materialVersion_;
        }
        out.push_back(shared_[i].get());
    }
    return out;
}

Material* MeshRenderer::GetMaterial() {
    EnsureMaterials();
    if (!own_[0]) {
        shared_[0] = shared_[0]->Copy(shared_[0]->name + " (Instance)");
        own_[0] = true;
        ++materialVersion_;
    }
    return shared_[0].get();
}

const std::vector<MaterialPtr>& MeshRenderer::SharedMaterials() {
    EnsureMaterials();
    return shared_;
}

MaterialPtr MeshRenderer::SharedMaterial() { return SharedMaterials().front(); }

void MeshRenderer::SetSharedMaterial(MaterialPtr m) { SetSharedMaterials({std::move(m)}); }

void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    std::erase(m, nullptr);
    if (m.empty()) m.push_back(SharedMaterialFor(MaterialDesc{}, {}));
    materialsReady_ = true;
    shared_ = std::move(m);
    own_.assign(shared_.size(), false);
    ++materialVersion_;
}

MeshPtr MeshRenderer::GetMesh() const {
    MeshFilter* f = gameObject ? gameObject->GetComponent<MeshFilter>() : nullptr;
    return f ? f->GetMesh() : nullptr;
}

bool MeshRenderer::WorldBounds(Vec3& min, Vec3& max) const {
    MeshPtr mesh = GetMesh();
    if (!mesh || mesh->vertices.empty()) return false;
    const Mat4& m = transform->LocalToWorld();
    const Vec3 centre = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    const Vec3 half = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    const Vec3 c = Vec3(m * Vec4(centre, 1));
    Vec3 extent(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * half[axis];
    min = c - extent;
    max = c + extent;
    return true;
}

void MeshRenderer::Awake() { EnsureMaterials(); }
void MeshRenderer::OnEnable() { render::Renderers().Add(this); }
void MeshRenderer::OnDisable() { render::Renderers().Remove(this); }
void MeshRenderer::OnDestroy() { render::Renderers().Remove(this); }

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) { t.Field("materials", &MeshRenderer::materials); }

}  // namespace kal
