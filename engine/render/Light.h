// A directional light: parallel rays along its object's +Z. The renderer lights the scene with
// the first enabled directional light; the scene's ambient light comes from RenderSettings.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Light : public Component {
    KAL_COMPONENT(Light)
    Color color{1, 0.95686275f, 0.8392157f, 1};
    float intensity = 1;

    // The light of the scene: the first enabled light in the current world, or null.
    static Light* Main();
    // World direction the light travels in (towards the lit surfaces).
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace kal
