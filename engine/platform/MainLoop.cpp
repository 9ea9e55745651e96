#include "engine/platform/MainLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kal {

#ifdef __EMSCRIPTEN__
namespace {
std::function<bool()>& Frame() {
    static std::function<bool()> frame;
    return frame;
}
void OneFrame() {
    if (!Frame()()) emscripten_cancel_main_loop();
}
}  // namespace

void RunMainLoop(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // 0: at the browser's animation frame rate; simulated infinite loop: main does not return.
    emscripten_set_main_loop(OneFrame, 0, 1);
}

bool MainLoopIsDrivenByThePage() { return true; }
#else
void RunMainLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

bool MainLoopIsDrivenByThePage() { return false; }
#endif

}  // namespace kal
