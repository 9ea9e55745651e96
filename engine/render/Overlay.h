// Drawing on top of the 3D view at the window's own resolution (the UI does this).
//
// Each rendered frame, after the 3D image has been scaled into the window, the passes run in
// the order of their `order` (then of adding), with the GL context current, the viewport set to
// the whole window, depth test and face culling off, and blending on with SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA. A pass may change GL state; the renderer sets what it needs again. A
// pass draws into the framebuffer that is bound and must not bind another one (the frame is
// kept there for screenshots). Headless no pass ever runs.
#pragma once

#include <functional>

namespace kal {

using OverlayPass = std::function<void(int windowWidth, int windowHeight)>;

// Returns a handle for RemoveOverlayPass; passes live until removed.
int AddOverlayPass(OverlayPass pass, int order = 0);
void RemoveOverlayPass(int handle);

}  // namespace kal
