// One job of a delivery tour: an address of the city, a time limit and the pay it earned.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kal {

struct DeliveryClass {
    Ref<GameObject> adress;  // the address object (tag "Adress"); its name is the address text
    float distance = 0;      // straight-line distance from the vehicle when the tour was made
    float time = 0;          // time limit in seconds
    float value = 0;         // pay earned; 0 until completed, so 0 also means failed
    // Where the address may be handed over: the positions of every address object with this
    // name (two doors of one house count as one address). Taken when the tour is made; the
    // guidance on the card measures to the nearest of them.
    std::vector<Vec3> points;
};

}  // namespace kal
