// Registers the input subsystem's components: InputManager, Keyboard, Joystick,
// JoystickSetup, Touch (TouchControls), TouchAxis, TouchButton, BlinkButton, TouchShape.
#pragma once

namespace kal {

void RegisterInputComponents();

}  // namespace kal
