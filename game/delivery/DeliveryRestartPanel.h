// The restart countdown "DeliveryRestart" of the delivery panel: after Continue on the statement
// its bar fills over four seconds of game time (it stands while the game is paused), then the
// tour owner takes the vehicle back to its depot and makes a new tour, which shows the address
// card again, and the touch controls come back.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class DeliveryPanel;
class Slider;

class DeliveryRestartPanel : public Component {
    KAL_COMPONENT(DeliveryRestartPanel)
public:
    static constexpr float kFillPerSecond = 0.25f;

    Ref<DeliveryPanel> deliveryPanel;
    Ref<Slider> slider;  // "Panel/Slider"

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<DeliveryRestartPanel>& t);
};

}  // namespace kal
