// The game-controller source of the unified input state: on the direct child "Joystick" of
// "InputManager", active only while the controller is the selected source. Once per frame it
// writes logical buttons 1 to 16 and axes 1 to 4 through twenty bindings, `inputs`:
//
//   slots 0..15  logical buttons 1..16: a controller button ("joystick button 6"), or the
//                positive or negative half of a controller axis ("JoystickAxis6",
//                "-JoystickAxis7"), pressed at 0.5 of the way and released below it
//   slots 16..19 logical axes 1..4: a controller axis, direct or inverted ("-JoystickAxis2")
//
// The bindings start from the defaults each run and are changed by the setup screen
// (`joystickSetup`, the child "JoystickSetup"), which holding "joystick button 0" and "joystick
// button 1" together for 3 s shows and hides. They live in memory only: the manager is a
// persistent service, so they survive scene changes and end with the program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kal {

class InputManager;

class Joystick : public Component {
    KAL_COMPONENT(Joystick)
public:
    static constexpr int kSlots = 20;
    static constexpr int kButtons = 16;
    static constexpr int kAxes = 4;
    // Kinds of a button binding.
    static constexpr int kButton = 0;
    static constexpr int kPositiveHalf = 1;
    static constexpr int kNegativeHalf = 2;
    // Kinds of an axis binding.
    static constexpr int kDirect = 0;
    static constexpr int kInverted = 1;
    // An axis half is pressed from this far (either way), released below it.
    static constexpr float kHalfPress = 0.5f;
    // Seconds of real time that "joystick button 0" and "joystick button 1" are held together to
    // show or hide the setup screen.
    static constexpr float kSetupHold = 3.0f;

    Ref<GameObject> joystickSetup;
    // Seconds for which the two buttons have been held together.
    float holdButtonTime = 0;
    // The binding slots (see the file comment); the setup screen writes here, then calls Refresh.
    std::vector<std::string> inputs;

    // The twenty default bindings, in slot order.
    static const std::array<const char*, kSlots>& DefaultInputs();

    // Rebuilds the names read and the kinds from `inputs`: a button binding containing "Axis" is an
    // axis half (the negative one when it contains "-"), an axis binding containing "-" is
    // inverted; every "-" is removed from the name read.
    void Refresh();

    // The name read and the kind of logical button n (1..16) and axis n (1..4).
    const std::string& ButtonKey(int n) const { return buttonKeys_[static_cast<size_t>(n - 1)]; }
    int ButtonKind(int n) const { return buttonTypes_[static_cast<size_t>(n - 1)]; }
    const std::string& AxisKey(int n) const { return axisKeys_[static_cast<size_t>(n - 1)]; }
    int AxisKind(int n) const { return axisTypes_[static_cast<size_t>(n - 1)]; }

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<Joystick>& t);

private:
    void WriteButtons();
    void WriteAxes();
    void HoldToToggleSetup();

    InputManager* inputManager_ = nullptr;
    std::array<std::string, kButtons> buttonKeys_;
    std::array<int, kButtons> buttonTypes_{};
    std::array<std::string, kAxes> axisKeys_;
    std::array<int, kAxes> axisTypes_{};
    bool bound_ = false;
};

}  // namespace kal
