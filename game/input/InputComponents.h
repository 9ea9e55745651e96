// Registers the input subsystem's components: InputManager, Keyboard, Touch (TouchControls),
// TouchAxis, TouchButton, BlinkButton, TouchShape.
#pragma once

namespace kal {

void RegisterInputComponents();

}  // namespace kal
