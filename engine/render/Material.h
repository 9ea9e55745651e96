// How a surface looks: colour, main picture, opaque or transparent, lit or unlit.
//
// Materials are shared: every renderer described with the same material in the scene data
// draws with one Material object. MeshRenderer::GetMaterial() gives the renderer its own copy
// on first use, named "<material> (Instance)", so changing it changes only that renderer.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace kal {

class Material {
public:
    explicit Material(std::string materialName = "Default-Material") : name(std::move(materialName)) {}

    std::string name;
    // Multiplies the picture; its alpha is the opacity of a transparent material.
    Color color = Color::White();
    // The main picture; none draws the plain colour.
    TexturePtr mainTexture;
    // Drawn after every opaque surface, back to front, blended by alpha, without depth writes.
    bool transparent = false;
    // Ignores the lights: the colour shows as it is (fog still applies).
    bool unlit = false;

    // A copy with the same values and another name.
    std::shared_ptr<Material> Copy(const std::string& copyName) const;
};

using MaterialPtr = std::shared_ptr<Material>;

// A material as scene data writes it, inside a MeshRenderer's "materials" list:
//   {"name": "Outdoor0", "color": [1, 1, 1, 1], "picture": "pictures/Outdoor.png",
//    "transparent": false, "unlit": false}
// Every member is optional. "picture" is a PNG or JPEG path below the asset directory; the
// texture is named after the file without its extension ("Outdoor").
struct MaterialDesc {
    std::string name = "Default-Material";
    Color color = Color::White();
    std::string picture;
    bool transparent = false;
    bool unlit = false;
    bool operator==(const MaterialDesc&) const = default;
};

// The shared material for a description: equal descriptions give the same object for the
// whole run. Pictures load from `assetDir` once and are shared too.
MaterialPtr SharedMaterialFor(const MaterialDesc& desc, const std::string& assetDir);

template <>
struct FieldCodec<MaterialDesc> {
    static const char* Name() { return "material"; }
    static std::string Read(const Json& v, MaterialDesc& out, FieldContext& ctx);
};

}  // namespace kal
