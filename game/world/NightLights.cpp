#include "game/world/NightLights.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/world/Atmosphere.h"
#include "game/world/ContactShadows.h"

namespace kal {

void NightLights::Start() {
    Apply();
    // The city's sun also leaves its scenery's contact shadows.
    if (!GetComponent<ContactShadows>()) AddComponent<ContactShadows>();
}

void NightLights::Apply() {
    const bool night = Atmosphere::night;
    for (auto& go : nightObjects)
        if (go) go->SetActive(night);
    for (auto& go : dayObjects)
        if (go) go->SetActive(!night);
    if (Light* sun = GetComponent<Light>()) {
        sun->intensity = night ? nightIntensity : dayIntensity;
        sun->color = night ? nightColor : dayColor;
    }
    // The scenery may bring its own lighting settings, which wake after the refresh: the set
    // chosen by the last refresh stays in force.
    const AtmosphereSet& set = Atmosphere::Current();
    RenderSettings& lighting = RenderSettings::Active();
    lighting.ambientSkyColor = set.ambientSky;
    lighting.ambientEquatorColor = set.ambientEquator;
    lighting.ambientGroundColor = set.ambientGround;
    if (fogFollowsSky) lighting.fogColor = set.background;
    if (Camera* cam = Camera::Main()) cam->backgroundColor = set.background;
}

void NightLights::Describe(TypeBuilder<NightLights>& t) {
    t.Field("nightObjects", &NightLights::nightObjects)
        .Field("dayObjects", &NightLights::dayObjects)
        .Field("dayIntensity", &NightLights::dayIntensity)
        .Field("nightIntensity", &NightLights::nightIntensity)
        .Field("dayColor", &NightLights::dayColor)
        .Field("nightColor", &NightLights::nightColor)
        .Field("fogFollowsSky", &NightLights::fogFollowsSky)
        .Method("Apply", &NightLights::Apply);
}

}  // namespace kal
