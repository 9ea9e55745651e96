// The screen: the window's size in pixels and the resolution of the 3D view.
//
// `SetResolution(640, 360, fullscreen)` makes the 3D view render at 640 x 360 into an offscreen
// image that is scaled to fill the window, while the UI draws at the window's own resolution
// (so text stays sharp). When the window's shape differs from the requested one, the 3D view
// keeps the requested height and widens or narrows to the window's shape, so nothing is
// stretched and nothing is cut off. Full screen means borderless at the desktop's size; the
// program's `--windowed` option keeps a window whatever the game asks for.
//
// Headless there is no window: Width() and Height() report the last requested resolution
// (640 x 360 at start) and nothing else happens.
#pragma once

namespace kal {

class Screen {
public:
    // The window's drawable size in pixels.
    static int Width();
    static int Height();
    static void SetResolution(int width, int height, bool fullscreen);
    static bool FullScreen();
    // The size of the 3D view's image in pixels (the requested resolution, adapted to the
    // window's shape; the window's size until a resolution is requested).
    static int RenderWidth();
    static int RenderHeight();
};

}  // namespace kal
