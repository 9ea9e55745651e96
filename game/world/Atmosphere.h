// The time-of-day look of the scene: a day or a night set of colours chosen from the hour of
// the device's local clock, applied to the scene's ambient light, the main camera's background
// and the theme colours with which panels are coloured.
//
// Refresh() is called by the boot sequence each time its scene loads; the colours then stay as
// they are until the next call. Night is 18:00 to 06:59.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/DayNight.h"

namespace kal {

// The two sets, `night` and `Current()` are those of DayNight: Refresh makes the choice there.
class Atmosphere : public Component, public DayNight {
    KAL_COMPONENT(Atmosphere)
public:
    void Refresh();

    static void Describe(TypeBuilder<Atmosphere>& t);
};

}  // namespace kal
