/*
 * Makes the world components known to the reflection system with one RegisterComponent call per
 * type, among them the pedestrian, the television and its screen. A further component of this
 * folder is added here with its include and its own call.
 */
#include "game/world/WorldComponents.h"

#include "engine/core/Reflection.h"
#include "game/world/Atmosphere.h"
#include "game/world/BightLight.h"
#include "game/world/ChristimasTree.h"
#include "game/world/CitySounds.h"
#include "game/world/ContactShadows.h"
#include "game/world/Cristmas.h"
#include "game/world/NightLights.h"
#include "game/world/Outdoor.h"
#include "game/world/Pedestrian.h"
#include "game/world/Tv.h"
#include "game/world/TvScreen.h"

namespace kal {

void RegisterWorldComponents() {
    RegisterComponent<Atmosphere>();
    RegisterComponent<NightLights>();
    RegisterComponent<ContactShadows>();
    RegisterComponent<BightLight>();
    RegisterComponent<ChristimasTree>();
    RegisterComponent<Cristmas>();
    RegisterComponent<CitySounds>();
    RegisterComponent<Outdoor>();
    RegisterComponent<Pedestrian>();
    RegisterComponent<Tv>();
    RegisterComponent<TvScreen>();
}

}  // namespace kal
