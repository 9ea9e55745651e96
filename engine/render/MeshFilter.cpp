#include "engine/render/MeshFilter.h"

#include "engine/core/Log.h"

namespace kal {

MeshPtr MeshFilter::GetMesh() {
    if (!mesh_) Rebuild();
    return mesh_;
}

void MeshFilter::SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

void MeshFilter::Rebuild() {
    if (!parts.empty()) {
        mesh_ = Mesh::Merge(parts);
        return;
    }
    mesh_ = Mesh::Shape(shape, size);
    if (!mesh_) log::Error("object \"" + Name() + "\": unknown mesh shape \"" + shape + "\"");
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Field("shape", &MeshFilter::shape).Field("size", &MeshFilter::size).Field("parts", &MeshFilter::parts);
}

}  // namespace kal
