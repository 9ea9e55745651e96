// Who drives the frames. Natively the program loops until `frame` returns false; in a browser
// the page must get its thread back after every frame, so the browser calls `frame` once per
// animation frame and RunMainLoop returns at once (the loop ends when `frame` returns false).
#pragma once

#include <functional>

namespace kal {

void RunMainLoop(std::function<bool()> frame);
// True when RunMainLoop returns before the frames have run (a browser page).
bool MainLoopIsDrivenByThePage();

}  // namespace kal
