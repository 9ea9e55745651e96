/*
 * Picks a button's click sound from the method names it calls, and installs that choice as the
 * click hook shared by the buttons.
 */
#include "game/shell/InterfaceSounds.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/ui/Button.h"

namespace kal {

std::string InterfaceSoundFor(const Button& button) {
    static const char* const kLeaving[] = {"Menu", "Close", "Continue"};
    // One leaving call among several is enough.
    const bool leaving = std::any_of(button.onClick.begin(), button.onClick.end(), [](const ButtonCall& c) {
        return std::find(std::begin(kLeaving), std::end(kLeaving), c.method) != std::end(kLeaving);
    });
    return leaving ? "UiBack" : "UiClick";
}

void InstallInterfaceSounds() {
    Button::SetClickHook([](const Button& b) { sound::PlayUi(InterfaceSoundFor(b)); });
}

}  // namespace kal
