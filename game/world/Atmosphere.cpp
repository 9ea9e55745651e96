#include "game/world/Atmosphere.h"

#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/save/Constants.h"
#include "game/world/NightLights.h"

namespace kal {

const AtmosphereSet Atmosphere::kDay{
    {1, 1, 1, 1},
    {0.95f, 0.95f, 0.95f, 1},
    {0.9f, 0.9f, 0.9f, 1},
    {0.5411765f, 0.6f, 0.5901961f, 1},
    {0.836f, 0.746f, 0.55f, 1},
    {0.895f, 0.797f, 0.585f, 1},
};

const AtmosphereSet Atmosphere::kNight{
    {0.48f, 0.5f, 0.6f, 1},
    {0.52f, 0.55f, 0.65f, 1},
    {0.55f, 0.58f, 0.7f, 1},
    {0.1f, 0.1f, 0.15f, 1},
    {0.7852941f, 0.71950036f, 0.5764706f, 1},
    {0.8441177f, 0.77338046f, 0.6205883f, 1},
};

void Atmosphere::Refresh() {
    night = IsNightHour(Clock::Now().hour);
    const AtmosphereSet& set = Current();

    RenderSettings& lighting = RenderSettings::Active();
    lighting.ambientSkyColor = set.ambientSky;
    lighting.ambientEquatorColor = set.ambientEquator;
    lighting.ambientGroundColor = set.ambientGround;
    if (Camera* cam = Camera::Main()) cam->backgroundColor = set.background;

    Constants::SetC1(set.c1);
    Constants::SetC2(set.c2);

    // Scenery already in the scene follows at once; scenery built later reads `night` itself.
    if (World* world = World::Current())
        for (NightLights* lights : world->FindObjectsOfType<NightLights>()) lights->Apply();
}

void Atmosphere::Describe(TypeBuilder<Atmosphere>& t) { t.Method("Refresh", &Atmosphere::Refresh); }

}  // namespace kal
