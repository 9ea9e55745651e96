// Registration of the world-feature components: daylight atmosphere, light halos and the
// Christmas decoration.
#pragma once

namespace kal {

void RegisterWorldComponents();

}  // namespace kal
