/*
 * Turns the material descriptions read from scene data into Material objects. The codec checks a
 * JSON object and fills a MaterialDesc; SharedMaterialFor then looks that description up and
 * builds a Material on the first request. Two static maps, one of materials by description and one
 * of textures by path, hold their entries for the whole run.
 */
#include "engine/render/Material.h"

#include <filesystem>
#include <map>
#include <tuple>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace kal {

// The picture is not duplicated: the copy points to the same texture. It stays out of the shared
// map, so later lookups by description do not find it.
std::shared_ptr<Material> Material::Copy(const std::string& copyName) const {
    auto m = std::make_shared<Material>(*this);
    m->name = copyName;
    return m;
}

namespace {

using DescKey = std::tuple<std::string, float, float, float, float, std::string, bool, bool>;

// Must hold every field of MaterialDesc; with one left out, descriptions differing only there
// would get the same material.
DescKey KeyOf(const MaterialDesc& s) {
    return {s.name, s.color.r, s.color.g, s.color.b, s.color.a, s.picture, s.transparent, s.unlit};
}

TexturePtr PictureFor(const std::string& picture, const std::string& assetDir) {
    static std::map<std::string, TexturePtr> cache;
    const std::string path = (std::filesystem::path(assetDir) / picture).string();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    TexturePtr t = Texture::Load(path);
    cache[path] = t;  // a failed load is remembered too, so it is reported once
    return t;
}

}  // namespace

MaterialPtr SharedMaterialFor(const MaterialDesc& desc, const std::string& assetDir) {
    static std::map<DescKey, MaterialPtr> shared;
    const DescKey key = KeyOf(desc);
    auto it = shared.find(key);
    if (it != shared.end()) return it->second;
    auto m = std::make_shared<Material>(desc.name);
    m->color = desc.color;
    m->transparent = desc.transparent;
    m->unlit = desc.unlit;
    if (!desc.picture.empty()) m->mainTexture = PictureFor(desc.picture, assetDir);
    shared[key] = m;
    return m;
}

std::string FieldCodec<MaterialDesc>::Read(const Json& v, MaterialDesc& out, FieldContext& ctx) {
    if (!v.is_object()) return "expected a material object";
    MaterialDesc s;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        std::string e;
        if (key == "name") e = FieldCodec<std::string>::Read(*it, s.name, ctx);
        else if (key == "color") e = FieldCodec<Color>::Read(*it, s.color, ctx);
        else if (key == "picture") {
            e = FieldCodec<std::string>::Read(*it, s.picture, ctx);
            // Joining an absolute path to the asset directory would drop the directory. The ".."
            // test looks at the whole text, so "a..b.png" is refused too.
            const std::filesystem::path p(s.picture);
            // Pictures come from the asset directory only.
            if (e.empty() && (p.is_absolute() || s.picture.find("..") != std::string::npos))
                e = "a picture path stays inside the asset directory";
        } else if (key == "transparent") e = FieldCodec<bool>::Read(*it, s.transparent, ctx);
        else if (key == "unlit") e = FieldCodec<bool>::Read(*it, s.unlit, ctx);
        else e = "unknown member (name, color, picture, transparent, unlit)";
        if (!e.empty()) return "\"" + key + "\": " + e;
    }
    // The disk is consulted only when validating; a normal read accepts the path as written.
    if (ctx.validateOnly && !s.picture.empty() && ctx.assets && !ctx.assets->Dir().empty()) {
        const auto path = std::filesystem::path(ctx.assets->Dir()) / s.picture;
        if (!std::filesystem::exists(path)) return "no picture file \"" + s.picture + "\"";
    }
    // Reached only without an error, so a failed read leaves `out` as it was.
    out = s;
    return {};
}

}  // namespace kal
