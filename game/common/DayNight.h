// The scene's two looks, day and night, and which of them is in force.
//
// `Atmosphere` (game/world) chooses the look from the clock each time the game scene loads and
// applies it; what is made later (a camera the player creates, scenery that lights up at night)
// reads the look in force here, so that it needs nothing above this folder.
#pragma once

#include "engine/core/Math.h"

namespace kal {

struct AtmosphereSet {
    Color ambientSky;
    Color ambientEquator;
    Color ambientGround;
    Color background;
    Color c1;
    Color c2;
};

struct DayNight {
    static const AtmosphereSet kDay;
    static const AtmosphereSet kNight;

    // Whether the last choice was the night set (false before the first one).
    static inline bool night = false;

    // Night is 18:00 to 06:59.
    static bool IsNightHour(int hour) { return hour < 7 || hour > 17; }
    // The set in force: the night one when the last choice was night, else the day one.
    static const AtmosphereSet& Current() { return night ? kNight : kDay; }
};

}  // namespace kal
