/*
 * Keeps enabled lights in a shared registry, finds the current world's first directional light
 * there, and describes the light's fields for scene data, where the type is written as a name.
 */
#include "engine/render/Light.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

// The match is exact and case-sensitive, and the index becomes the enum value: "Spot" gives
// LightType(2), so the names must stay in enum order. On an error `out` is left unchanged.
std::string FieldCodec<LightType>::Read(const Json& v, LightType& out, FieldContext&) {
    static constexpr const char* kNames[] = {"Directional", "Point", "Spot"};
    if (v.is_string())
        for (int i = 0; i < 3; ++i)
            if (v.get<std::string>() == kNames[i]) {
                out = LightType(i);
                return {};
            }
    return "expected one of Directional, Point, Spot";
}

// Returns null when there is no such light, so callers must check.
Light* Light::Main() {
    for (Light* l : render::Lights().items)
        if (l->gameObject && l->gameObject->world == World::Current() && l->IsActiveAndEnabled() &&
            l->type == LightType::Directional)
            return l;
    return nullptr;
}

Vec3 Light::Direction() const { return transform->Forward(); }

void Light::OnEnable() { render::Lights().Add(this); }
void Light::OnDisable() { render::Lights().Remove(this); }
void Light::OnDestroy() { render::Lights().Remove(this); }

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        // "type" names the component itself in scene data.
        .Field("lightType", &Light::type)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

}  // namespace kal
