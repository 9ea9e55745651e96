// The keyboard source of the unified input state: on a direct child of "InputManager", active
// only while the keyboard is the selected source. Once per frame it overwrites all twenty
// logical buttons from fixed key names (Down and Up therefore last exactly one frame) and axes
// 1 to 5 from the named axes "KeyboardAxis1" .. "KeyboardAxis5". No remapping, nothing saved.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"

namespace kal {

class InputManager;

class Keyboard : public Component {
    KAL_COMPONENT(Keyboard)
public:
    // The fixed bindings: index 0 is logical button 1.
    static const std::array<const char*, 20>& ButtonKeys();
    static const std::array<const char*, 5>& AxisKeys();

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<Keyboard>&) {}

private:
    InputManager* inputManager_ = nullptr;
    std::array<std::string, 20> buttonKeys_;
    std::array<std::string, 5> axisKeys_;
    bool bound_ = false;
};

}  // namespace kal
