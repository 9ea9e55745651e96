/*
 * Keeps one shared list of overlay passes, sorted as passes are added, so the renderer just walks
 * it each frame.
 */
#include "engine/render/Overlay.h"

#include <algorithm>

#include "engine/render/OverlayList.h"

namespace kal {

namespace render {
std::vector<OverlayEntry>& Overlays() {
    static std::vector<OverlayEntry> list;
    return list;
}
}  // namespace render

int AddOverlayPass(OverlayPass pass, int order) {
    static int nextHandle = 1;
    auto& list = render::Overlays();
    const int handle = nextHandle++;
    list.push_back({handle, order, std::move(pass)});
    // Stable, with new entries appended: passes added with orders 0, 5 and 0 run first, last and
    // second.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return handle;
}

void RemoveOverlayPass(int handle) {
    std::erase_if(render::Overlays(), [handle](const auto& e) { return e.handle == handle; });
}

}  // namespace kal
