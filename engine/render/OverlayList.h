// Engine-internal: the overlay passes, sorted by order.
#pragma once

#include <vector>

#include "engine/render/Overlay.h"

namespace kal::render {

struct OverlayEntry {
    int handle;
    int order;
    OverlayPass pass;
};

std::vector<OverlayEntry>& Overlays();

}  // namespace kal::render
