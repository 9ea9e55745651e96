// Scenery that follows the day or night set chosen by Atmosphere: the sun's strength and colour,
// objects that shine only at night (lit windows, lamp glass, halos), and the set's ambient light
// and background, which scenery with its own RenderSettings would otherwise replace.
//
// It applies the set when it starts and again whenever Atmosphere::Refresh runs, so scenery
// built after the refresh (the city placed by the world loader) matches it too.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class NightLights : public Component {
    KAL_COMPONENT(NightLights)
public:
    // Active at night, inactive by day.
    std::vector<Ref<GameObject>> nightObjects;
    // Active by day, inactive at night.
    std::vector<Ref<GameObject>> dayObjects;
    // The directional light on this object, if there is one.
    float dayIntensity = 1;
    float nightIntensity = 0.25f;
    Color dayColor{1, 0.96f, 0.86f, 1};
    Color nightColor{0.55f, 0.62f, 0.9f, 1};
    // Distance fog takes the camera background's colour, so far scenery fades into the sky.
    bool fogFollowsSky = true;

    void Start() override;
    void Apply();

    static void Describe(TypeBuilder<NightLights>& t);
};

}  // namespace kal
