// The time-of-day look of the scene: a day or a night set of colours chosen from the hour of
// the device's local clock, applied to the scene's ambient light, the main camera's background
// and the theme colours with which panels are coloured.
//
// Refresh() is called by the boot sequence each time its scene loads; the colours then stay as
// they are until the next call. Night is 18:00 to 06:59.
#pragma once

#include "engine/core/Component.h"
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

class Atmosphere : public Component {
    KAL_COMPONENT(Atmosphere)
public:
    static const AtmosphereSet kDay;
    static const AtmosphereSet kNight;

    // Whether the last Refresh chose the night set (false before the first one). Scenery that
    // lights up at night (NightLights) reads it when it starts.
    static inline bool night = false;

    void Refresh();

    static bool IsNightHour(int hour) { return hour < 7 || hour > 17; }
    // The set in force: the night one after a Refresh at night, else the day one.
    static const AtmosphereSet& Current() { return night ? kNight : kDay; }

    static void Describe(TypeBuilder<Atmosphere>& t);
};

}  // namespace kal
