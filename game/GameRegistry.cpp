#include "game/GameRegistry.h"

#include "game/input/InputComponents.h"
#include "game/shell/Database.h"

namespace kal {

void RegisterGameComponents() {
    // Each subsystem registers its components here.
    RegisterInputComponents();
    RegisterSaveDataComponents();
}

}  // namespace kal
