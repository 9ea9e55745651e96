// One blink of the image on its object: a fade-in to pale yellow, a fade-out, then a transparent
// white image and the component removes itself. Added to "Button8/Button" by "BlinkButton8".
// The blink starts from the image's current colour, whatever its alpha.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Image;

class BlinkButton : public Component {
    KAL_COMPONENT(BlinkButton)
public:
    // Fade-outs begun so far (the blink ends after the first).
    int Count() const { return count_; }
    // Stops the blink now and removes the component at the end of the frame.
    void Remove();
    bool Removed() const { return removed_; }

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<BlinkButton>&) {}

private:
    Image* image_ = nullptr;
    int switche_ = 1;  // 1 fading in, 0 fading out
    bool countHandle_ = false;
    int count_ = 0;
    bool removed_ = false;
};

}  // namespace kal
