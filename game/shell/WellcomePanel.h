// The newcomer's greeting over the freshly loaded world: how to earn money with deliveries, and
// the maker's links. Closing it (its button or button 8) starts the game-scene manager.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class InputManager;

class WellcomePanel : public Component {
    KAL_COMPONENT(WellcomePanel)
    Ref<InputManager> inputManager;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void Done();
    void Brivantelo();
    void Instagram();
    void Facebook();
    void Youtube();
    void Twitter();
    void Tiktok();

    static void Describe(TypeBuilder<WellcomePanel>& t);

private:
    bool done_ = false;
};

}  // namespace kal
