// On a garage's root while its gate is open or opening: closes the gate and removes itself once
// the player (on foot or riding, since the rider moves with the vehicle) is more than 10 units
// from the root.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Player;

class Garage : public Component {
    KAL_COMPONENT(Garage)
public:
    static constexpr float kReach = 10;

    Ref<Player> player;

    void Awake() override;
    void Update() override;

    static void Describe(TypeBuilder<Garage>& t);
};

}  // namespace kal
