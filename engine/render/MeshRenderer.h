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
// Objects marked static (GameObject::isStatic) are merged by material into a few large
// batches; they are expected not to move: moving one, or changing a static renderer's
// materials, rebuilds the batches (costly when done every frame).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace kal {

class MeshFilter;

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

    // The mesh drawn: the MeshFilter's on this object, or null.
    MeshPtr GetMesh() const;
    // World-space bounds of the drawn mesh (its box transformed); false without a mesh.
    bool WorldBounds(Vec3& min, Vec3& max) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<MeshRenderer>& t);

    // Renderer bookkeeping: changes whenever the materials are replaced or copied.
    uint64_t MaterialVersion() const { return materialVersion_; }

private:
    void EnsureMaterials();
    std::vector<MaterialPtr> shared_;
    std::vector<bool> own_;
    bool materialsReady_ = false;
    uint64_t materialVersion_ = 1;
};

}  // namespace kal
