#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace kal {

const MeshPtr& MeshFilter::GetMesh() {
    // An unknown shape is reported once, not on every lookup.
    if (!mesh_ && !built_) Build();
    return mesh_;
}

void MeshFilter::SetMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    built_ = mesh_ != nullptr;
    ++version_;
    TellRenderers();
}

void MeshFilter::Rebuild() {
    Build();
    TellRenderers();
}

void MeshFilter::Build() {
    ++version_;
    built_ = true;
    if (!parts.empty()) {
        mesh_ = Mesh::Merge(parts);
        return;
    }
    mesh_ = Mesh::Shape(shape, size);
    if (!mesh_) log::Error("object \"" + Name() + "\": unknown mesh shape \"" + shape + "\"");
}

// A renderer that batches this mesh with others must hear of a new one (first builds are not
// news: nothing has drawn the mesh yet).
void MeshFilter::TellRenderers() {
    if (!gameObject) return;
    for (const auto& c : gameObject->Components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->IsAlive()) r->MeshReplaced();
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Field("shape", &MeshFilter::shape).Field("size", &MeshFilter::size).Field("parts", &MeshFilter::parts);
}

}  // namespace kal
