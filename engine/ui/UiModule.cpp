/*
 * Ties a world's UI to the frame. At the start of a frame the widgets are brought up to date and
 * touches are turned into pointer events; in the overlay pass the widgets are refreshed again and
 * the canvases drawn. The module publishes itself as a service of its world, which is how the
 * layout code asks it for the window size. Fingers pressed by the devices are remembered between
 * frames, so that one which vanishes can be cancelled.
 */
#include "engine/ui/UiModule.h"

#include <set>

#include "engine/input/Input.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiRenderer.h"

namespace kal {

UiModule::UiModule(World& world, Options options) : world_(world), options_(options), events_(world) {
    world_.SetService<UiModule>(this);
    if (options_.draw) {
        overlayHandle_ = AddOverlayPass([this](int w, int h) { Draw(w, h); });
        overlayAdded_ = true;
    }
}

UiModule::~UiModule() {
    // The pass holds a pointer to this module, so it has to go first. The service is cleared only
    // if it still names this module, which leaves a later one in place.
    if (overlayAdded_) RemoveOverlayPass(overlayHandle_);
    world_.RemoveModule(this);
    if (world_.GetService<UiModule>() == this) world_.SetService<UiModule>(nullptr);
}

UiModule* UiModule::Current() {
    World* w = World::Current();
    return w ? w->GetService<UiModule>() : nullptr;
}

void UiModule::SetWindowSize(int width, int height) {
    overrideWidth_ = width;
    overrideHeight_ = height;
}

int UiModule::WindowWidth() const {
    // Zero or less means no override, decided separately for width and height.
    if (overrideWidth_ > 0) return overrideWidth_;
    return Screen::Width();
}

int UiModule::WindowHeight() const {
    if (overrideHeight_ > 0) return overrideHeight_;
    return Screen::Height();
}

void UiModule::BeginFrame() {
    ui::Prepare(&world_);
    if (options_.readDevices) FeedFromDevices();
}

void UiModule::FeedFromDevices() {
    std::set<int> seen;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        seen.insert(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                events_.PointerDown(t.fingerId, t.position);
                devicePointers_.insert(t.fingerId);
                break;
            case TouchPhase::Moved:
                // A move of a finger that is not held presses it first, so a drag whose start was
                // missed still has a pointer to move.
                if (!events_.IsPointerHeld(t.fingerId)) {
                    events_.PointerDown(t.fingerId, t.position);
                    devicePointers_.insert(t.fingerId);
                }
                events_.PointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended:
                events_.PointerUp(t.fingerId, t.position);
                devicePointers_.erase(t.fingerId);
                break;
            case TouchPhase::Canceled:
                events_.PointerCancel(t.fingerId);
                devicePointers_.erase(t.fingerId);
                break;
        }
    }
    // A finger the devices no longer report (cursor locked, devices reset) lets go without a click.
    for (auto it = devicePointers_.begin(); it != devicePointers_.end();) {
        if (seen.count(*it)) {
            ++it;
            continue;
        }
        events_.PointerCancel(*it);
        it = devicePointers_.erase(it);
    }
}

void UiModule::Draw(int windowWidth, int windowHeight) {
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    // Prepared again because values may have changed since BeginFrame, and the fills and handles
    // must match them when drawn.
    ui::Prepare(&world_);
    renderer_->Draw(world_, windowWidth, windowHeight);
}

int UiModule::LastQuadCount() const { return renderer_ ? renderer_->LastQuadCount() : 0; }

}  // namespace kal
