// Registration of every game component type.
#pragma once

namespace kal {

void RegisterGameComponents();

}  // namespace kal
