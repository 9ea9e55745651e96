// Registers the shell's component types (boot, loader, scene manager, panels, house advert).
#pragma once

namespace kal {

void RegisterShellComponents();

}  // namespace kal
