// A light. Directional (the default): parallel rays along its object's +Z; the renderer lights the
// scene with the first enabled directional light, and the scene's ambient light comes from
// RenderSettings. Point: shines every way from its object's position, fading to nothing at `range`.
// Spot: a point light limited to a cone of `spotAngle` degrees (full width) around its object's +Z.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

enum class LightType { Directional, Point, Spot };

template <>
struct FieldCodec<LightType> {
    static const char* Name() { return "light type"; }
    static std::string Read(const Json& v, LightType& out, FieldContext&);
};

class Light : public Component {
    KAL_COMPONENT(Light)
    Color color{1, 0.95686275f, 0.8392157f, 1};
    float intensity = 1;
    LightType type = LightType::Directional;  // scene data: "lightType" ("Directional", "Point", "Spot")
    float range = 10;                         // point and spot lights: the distance at which the light has faded out
    float spotAngle = 60;                     // spot lights: the cone's full width in degrees

    // The light of the scene: the first enabled directional light in the current world, or null.
    static Light* Main();
    // World direction the light travels in (towards the lit surfaces).
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace kal
