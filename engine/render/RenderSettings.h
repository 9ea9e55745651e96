// The scene's lighting: ambient light from three colours (sky above, equator at the horizon,
// ground below; a surface takes the blend that its normal faces) and linear distance fog.
//
// The values in force are RenderSettings::Active(): the RenderSettings component that woke last
// and is still alive, or else one program-wide default set that code may change too. Put the
// component early in a scene (before components that change the lighting when they wake), so
// that its values are in force before they run.
//
//     RenderSettings::Active().ambientSkyColor = Color(1, 1, 1, 1);
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class RenderSettings : public Component {
    KAL_COMPONENT(RenderSettings)
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
    float ambientIntensity = 1;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    // Linear fog: none nearer than the start, full colour from the end on (scene units).
    float fogStartDistance = 0;
    float fogEndDistance = 300;

    static RenderSettings& Active();
    // The ambient light a surface with this world normal receives (before ambientIntensity).
    Color AmbientFor(const Vec3& normal) const;

    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<RenderSettings>& t);
};

}  // namespace kal
