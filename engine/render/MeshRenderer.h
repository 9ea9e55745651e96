// Draws the mesh of the object's MeshFilter with its materials. Disabling the component hides
// the object (its other components go on running).
//
// Scene data:
//   {"type": "MeshRenderer", "materials": [{"name": "Body", "color": [0.8, 0.1, 0.1, 1]}]}
// No materials gives one white lit "Default-Material".
//
// Shared and own materials: SharedMaterials() are the materials the scene data describes,
// shared with every renderer that has the same description. GetMaterial() / GetMaterials()
// give this renderer its own copies on first use, named "<material> (Instance)", and from
// then on it draws with those copies.
//
// Objects marked static (GameObject::isStatic) are merged per spatial cell and material into
// batches; they are expected not to move: moving one, or replacing a static renderer's materials
// or mesh, rebuilds the cells it is in (costly when done every frame). Showing and hiding one is
// cheap. A static object that stops being static is drawn on its own from its next move or
// material change on (until then the batch draws it as it was).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace kal {

class MeshFilter;
namespace render {
struct RendererSlot;
}

class MeshRenderer : public Component {
    KAL_COMPONENT(MeshRenderer)
    // The scene data's descriptions; read when the component wakes.
    std::vector<MaterialDesc> materials;

    // The first material, made this renderer's own copy on first use.
    Material* GetMaterial();
    // Every material, each made this renderer's own copy on first use.
    std::vector<Material*> GetMaterials();
    // The materials as they are now (shared ones, or own copies already made).
    const std::vector<MaterialPtr>& SharedMaterials();
    MaterialPtr SharedMaterial();
    void SetSharedMaterial(MaterialPtr m);
    void SetSharedMaterials(std::vector<MaterialPtr> m);

    // The mesh drawn: the MeshFilter's on this object, or null. The filter is looked up again
    // only when the object's components change.
    const MeshPtr& GetMesh() const;
    // World-space bounds of the drawn mesh (its box transformed); false without a mesh. Kept
    // until the transform, the mesh or its vertices change (Mesh::MarkChanged).
    bool WorldBounds(Vec3& min, Vec3& max) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<MeshRenderer>& t);

    // Renderer bookkeeping: changes whenever the materials are replaced or copied.
    uint64_t MaterialVersion() const { return materialVersion_; }
    // Its MeshFilter replaced the mesh.
    void MeshReplaced();

    // Engine-internal: the render module's bookkeeping of this renderer, owned by its index.
    render::RendererSlot* renderSlot = nullptr;

private:
    void EnsureMaterials();
    void MaterialsReplaced();
    MeshFilter* Filter() const;
    std::vector<MaterialPtr> shared_;
    std::vector<bool> own_;
    bool materialsReady_ = false;
    uint64_t materialVersion_ = 1;
    // Lookup caches.
    mutable Ref<MeshFilter> filter_;
    mutable uint64_t filterLookup_ = 0;  // the object's ComponentsVersion() at the lookup
    mutable bool filterFound_ = false;
    mutable uint64_t boundsTransform_ = 0, boundsFilter_ = 0, boundsMeshVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
    mutable Vec3 boundsMin_{0}, boundsMax_{0};
};

}  // namespace kal
