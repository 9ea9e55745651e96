/*
 * Registers the component types of the input group with the engine through a single call.
 */
#include "game/input/InputComponents.h"

#include "game/input/BlinkButton.h"
#include "game/input/InputManager.h"
#include "game/input/Joystick.h"
#include "game/input/JoystickSetup.h"
#include "game/input/Keyboard.h"
#include "game/input/TouchAxis.h"
#include "game/input/TouchButton.h"
#include "game/input/TouchControls.h"
#include "game/input/TouchShape.h"

namespace kal {

// A new input component needs its header included above and its own line here, and the type must
// be complete at that point.
void RegisterInputComponents() {
    RegisterComponent<InputManager>();
    RegisterComponent<Keyboard>();
    RegisterComponent<Joystick>();
    RegisterComponent<JoystickSetup>();
    RegisterComponent<TouchControls>();
    RegisterComponent<TouchAxis>();
    RegisterComponent<TouchButton>();
    RegisterComponent<BlinkButton>();
    RegisterComponent<TouchShape>();
}

}  // namespace kal
