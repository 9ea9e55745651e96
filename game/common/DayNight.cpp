/*
 * Defines the fixed colours of the day and night looks. The initialisers are positional, so the
 * order of colours must follow the field order of AtmosphereSet.
 */
#include "game/common/DayNight.h"

namespace kal {

const AtmosphereSet DayNight::kDay{
    {1, 1, 1, 1},
    {0.95f, 0.95f, 0.95f, 1},
    {0.9f, 0.9f, 0.9f, 1},
    {0.5411765f, 0.6f, 0.5901961f, 1},
    {0.836f, 0.746f, 0.55f, 1},
    {0.895f, 0.797f, 0.585f, 1},
};

const AtmosphereSet DayNight::kNight{
    {0.48f, 0.5f, 0.6f, 1},
    {0.52f, 0.55f, 0.65f, 1},
    {0.55f, 0.58f, 0.7f, 1},
    {0.1f, 0.1f, 0.15f, 1},
    {0.7852941f, 0.71950036f, 0.5764706f, 1},
    {0.8441177f, 0.77338046f, 0.6205883f, 1},
};

}  // namespace kal
