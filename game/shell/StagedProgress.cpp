/*
 * Does one thing to the bar per call: grows the current stage, moves on to the next name or fills
 * the bar, and then schedules the end once it is full.
 */
#include "game/shell/StagedProgress.h"

#include "engine/core/Component.h"
#include "engine/ui/Slider.h"

namespace kal::staged {

void Step(Component& owner, Slider& slider, const std::vector<std::string>& functions, int& functionCount,
          float& progress, float loadSpeed, float frameTime) {
    const int n = static_cast<int>(functions.size());
    if (n == 0) return;
    const float stage = 1.0f / static_cast<float>(n);
    if (slider.value < 1) {
        if (progress < stage) {
            // With four names, loadSpeed 0.5 and a frame of 0.1 s this adds 0.0125, so a stage of
            // 0.25 fills in about 20 frames.
            progress += loadSpeed * (frameTime / static_cast<float>(n));
            slider.value = progress + static_cast<float>(functionCount) / static_cast<float>(n);
        } else if (functionCount + 1 < n) {
            ++functionCount;
            progress = 0;
            owner.Invoke(functions[static_cast<size_t>(functionCount)], 0);
        } else {
            // The last stage is over but rounding left the sum a hair below 1: the bar is full.
            slider.value = 1;
        }
    }
    // A full bar comes here on each call; the check keeps a second "Done" from queuing behind a
    // pending one.
    if (slider.value >= 1 && !owner.IsInvoking("Done")) owner.Invoke("Done", 0);
}

}  // namespace kal::staged
