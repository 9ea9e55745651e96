/*
 * Keeps a renderer's materials and finds the mesh and world bounds it draws with. Materials are
 * resolved from the descriptions once, on waking or first use, and swapped for private copies when
 * a caller asks for ones to change. Replacing materials or the mesh notifies the render listener,
 * but only while renderSlot is set. Mesh lookups and bounds are cached and checked against version
 * counters, so unchanged objects cost little.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

void MeshRenderer::EnsureMaterials() {
    if (materialsReady_) return;
    // Set before the work, so a listener that asks for the materials during MaterialsReplaced does
    // not start it again.
    materialsReady_ = true;
    const Assets* assets = gameObject && gameObject->world ? gameObject->world->GetAssets() : nullptr;
    const std::string dir = assets ? assets->Dir() : std::string();
    shared_.clear();
    for (const MaterialDesc& desc : materials) shared_.push_back(SharedMaterialFor(desc, dir));
    // The list is never left empty, which lets SharedMaterial and GetMaterial take the first entry
    // unchecked.
    if (shared_.empty()) shared_.push_back(SharedMaterialFor(MaterialDesc{}, dir));
    own_.assign(shared_.size(), false);
    MaterialsReplaced();
}

// Call after shared_ and own_ are both up to date, since the listener may read them at once.
void MeshRenderer::MaterialsReplaced() {
    ++materialVersion_;
    if (renderSlot)
        if (render::RendererListener* l = render::Listener()) l->RendererChanged(this);
}

void MeshRenderer::MeshReplaced() {
    if (renderSlot)
        if (render::RendererListener* l = render::Listener()) l->RendererChanged(this);
}

std::vector<Material*> MeshRenderer::GetMaterials() {
    EnsureMaterials();
    std::vector<Material*> out;
    for (size_t i = 0; i < shared_.size(); ++i) {
        // own_ runs parallel to shared_ and marks entries already copied, so repeated calls return
        // the same pointers until the materials are replaced.
        if (!own_[i]) {
            shared_[i] = shared_[i]->Copy(shared_[i]->name + " (Instance)");
            own_[i] = true;
            MaterialsReplaced();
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
        MaterialsReplaced();
    }
    return shared_[0].get();
}

const std::vector<MaterialPtr>& MeshRenderer::SharedMaterials() {
    EnsureMaterials();
    return shared_;
}

MaterialPtr MeshRenderer::SharedMaterial() { return SharedMaterials().front(); }

void MeshRenderer::SetSharedMaterial(MaterialPtr m) { SetSharedMaterials({std::move(m)}); }

// Overrides the scene's descriptions. Null entries are dropped, and an empty result becomes the
// default material.
void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    std::erase(m, nullptr);
    if (m.empty()) m.push_back(SharedMaterialFor(MaterialDesc{}, {}));
    materialsReady_ = true;
    shared_ = std::move(m);
    // The new materials count as shared, even if they were another renderer's copies, so
    // GetMaterial copies them again.
    own_.assign(shared_.size(), false);
    MaterialsReplaced();
}

MeshFilter* MeshRenderer::Filter() const {
    if (!gameObject) return nullptr;
    // A filter destroyed reads as null through the reference; one added shows in the version.
    MeshFilter* f = filter_.Get();
    const uint64_t version = gameObject->ComponentsVersion();
    // An unchanged version settles the lookup if the filter is still there or none was found
    // before. A filter that was found but now reads as null forces a new search.
    if (version == filterLookup_ && (f || !filterFound_)) return f;
    f = gameObject->GetComponent<MeshFilter>();
    filter_ = f;
    filterFound_ = f != nullptr;
    filterLookup_ = version;
    return f;
}

const MeshPtr& MeshRenderer::GetMesh() const {
    // The result is a reference, so the case without a filter needs a null pointer that outlives
    // the call.
    static const MeshPtr none;
    MeshFilter* f = Filter();
    return f ? f->GetMesh() : none;
}

// On false, `min` and `max` are left untouched.
bool MeshRenderer::WorldBounds(Vec3& min, Vec3& max) const {
    MeshFilter* f = Filter();
    const Mesh* mesh = f ? f->GetMesh().get() : nullptr;
    if (!mesh || mesh->vertices.empty()) return false;
    const uint64_t tv = transform->WorldVersion();
    // All four must match: the mesh can be swapped, rebuilt or edited in place, and the object can
    // move.
    if (mesh == boundsMesh_ && tv == boundsTransform_ && f->Version() == boundsFilter_ &&
        mesh->Version() == boundsMeshVersion_) {
        min = boundsMin_;
        max = boundsMax_;
        return true;
    }
    const Mat4& m = transform->LocalToWorld();
    const Vec3 centre = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    const Vec3 half = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    const Vec3 c = Vec3(m * Vec4(centre, 1));
    Vec3 extent(0);
    // Adds up how far each transformed half axis reaches, avoiding all eight corners. A unit box
    // turned 45 degrees about Y reaches 0.5 * 0.707 twice along X, so 0.707.
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * half[axis];
    min = boundsMin_ = c - extent;
    max = boundsMax_ = c + extent;
    boundsMesh_ = mesh;
    boundsTransform_ = tv;
    boundsFilter_ = f->Version();
    boundsMeshVersion_ = mesh->Version();
    return true;
}

void MeshRenderer::Awake() { EnsureMaterials(); }
void MeshRenderer::OnEnable() {
    // Added to the registry before the listener hears of it; OnDisable and OnDestroy likewise
    // remove it first.
    render::Renderers().Add(this);
    if (render::RendererListener* l = render::Listener()) l->RendererEnabled(this);
}
void MeshRenderer::OnDisable() {
    render::Renderers().Remove(this);
    if (render::RendererListener* l = render::Listener()) l->RendererDisabled(this);
}
void MeshRenderer::OnDestroy() {
    render::Renderers().Remove(this);
    if (render::RendererListener* l = render::Listener()) l->RendererDestroyed(this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) { t.Field("materials", &MeshRenderer::materials); }

}  // namespace kal
