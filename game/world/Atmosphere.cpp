/*
 * Turns the clock's hour into the shared night flag, then pushes the matching colour set into the
 * render settings, the main camera and the theme constants, and lastly has the scene's NightLights
 * reapply themselves.
 */
#include "game/world/Atmosphere.h"

#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/save/Constants.h"
#include "game/world/NightLights.h"

namespace kal {

void Atmosphere::Refresh() {
    night = IsNightHour(Clock::Now().hour);
    // Must follow the write to `night`, which decides the set.
    const AtmosphereSet& set = Current();

    RenderSettings& lighting = RenderSettings::Active();
    lighting.ambientSkyColor = set.ambientSky;
    lighting.ambientEquatorColor = set.ambientEquator;
    lighting.ambientGroundColor = set.ambientGround;
    // With no main camera just the background is skipped.
    if (Camera* cam = Camera::Main()) cam->backgroundColor = set.background;

    Constants::SetC1(set.c1);
    Constants::SetC2(set.c2);

    // Scenery already in the scene follows at once; scenery built later reads `night` itself.
    if (World* world = World::Current())
        for (NightLights* lights : world->FindObjectsOfType<NightLights>()) lights->Apply();
}

void Atmosphere::Describe(TypeBuilder<Atmosphere>& t) { t.Method("Refresh", &Atmosphere::Refresh); }

}  // namespace kal
