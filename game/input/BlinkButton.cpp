/*
 * Fades an image in and out once, then removes its own component. The first fade-out step raises
 * count_ to 1, so from the next frame on Update skips the switche_ phases and finishes the fade in
 * its last branch.
 */
#include "game/input/BlinkButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace kal {

namespace {
constexpr Color kShown{0.8f, 0.8f, 0.7f, 1};
constexpr Color kGone{0.8f, 0.8f, 0.7f, 0};
}  // namespace

void BlinkButton::OnEnable() {
    image_ = GetComponent<Image>();
    switche_ = 1;
}

void BlinkButton::Remove() {
    if (removed_) return;
    // Destruction waits for the end of the frame, so this flag stops Update and repeated calls
    // from acting before then.
    removed_ = true;
    gameObject->world->Destroy(this);
}

void BlinkButton::Update() {
    if (removed_ || !image_) return;
    const float dt = Time::deltaTime;
    if (count_ <= 0) {
        if (switche_ == 1) {
            image_->color = math::Blend(image_->color, kShown, dt * 10);
            if (image_->color.a >= 0.99f) switche_ = 0;
        } else {
            if (!countHandle_) {
                countHandle_ = true;
                ++count_;
            }
            image_->color = math::Blend(image_->color, kGone, dt * 5);
            if (image_->color.a <= 0.1f) {
                switche_ = 1;
                countHandle_ = false;
            }
        }
        return;
    }
    image_->color = math::Blend(image_->color, kGone, dt * 5);
    if (image_->color.a <= 0.01f) {
        image_->color = Color(1, 1, 1, 0);
        Remove();
    }
}

}  // namespace kal
