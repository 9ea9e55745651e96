#include "game/GameRegistry.h"

namespace kal {

void RegisterGameComponents() {
    // Each subsystem registers its components here.
}

}  // namespace kal
