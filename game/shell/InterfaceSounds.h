// The interface's sounds: every button of a panel clicks, and the ones that leave a panel
// (back to the menu, close, continue) play the softer "back" sound. Heard during the pause too.
#pragma once

#include <string>

namespace kal {

class Button;

// The clip a click of `button` plays: "UiBack" when one of its calls leaves a panel, else "UiClick".
std::string InterfaceSoundFor(const Button& button);
// Hooks the interface's sounds onto every button; RegisterShellComponents calls it.
void InstallInterfaceSounds();

}  // namespace kal
