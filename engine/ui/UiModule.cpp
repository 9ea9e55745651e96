#include "engine/ui/UiModule.h"

#include <set>

#include "engine/ui/UiInternal.h"
#include "engine/ui/UiRenderer.h"
#if KAL_UI_HAS_RENDER
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#endif
#if KAL_UI_HAS_INPUT
#include "engine/input/Input.h"
#endif

namespace kal {

UiModule::UiModule(World& world, Options options) : world_(world), options_(options), events_(world) {
    world_.SetService<UiModule>(this);
#if KAL_UI_HAS_RENDER
    if (options_.draw) {
        overlayHandle_ = AddOverlayPass([this](int w, int h) { Draw(w, h); });
        overlayAdded_ = true;
    }
#endif
}

UiModule::~UiModule() {
#if KAL_UI_HAS_RENDER
    if (overlayAdded_) RemoveOverlayPass(overlayHandle_);
#endif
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
    if (overrideWidth_ > 0) return overrideWidth_;
#if KAL_UI_HAS_RENDER
    return Screen::Width();
#else
    return 640;
#endif
}

int UiModule::WindowHeight() const {
    if (overrideHeight_ > 0) return overrideHeight_;
#if KAL_UI_HAS_RENDER
    return Screen::Height();
#else
    return 360;
#endif
}

void UiModule::BeginFrame() {
    ui::Prepare(&world_);
    if (options_.readDevices) FeedFromDevices();
}

void UiModule::FeedFromDevices() {
#if KAL_UI_HAS_INPUT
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
#endif
}

void UiModule::Draw(int windowWidth, int windowHeight) {
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    ui::Prepare(&world_);
    renderer_->Draw(world_, windowWidth, windowHeight);
}

int UiModule::LastQuadCount() const { return renderer_ ? renderer_->LastQuadCount() : 0; }

}  // namespace kal
