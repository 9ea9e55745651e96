/*
 * Converts between a scroll value, the anchors of a handle and pointer positions along a track.
 * Pointer events become a track fraction through FractionAt, then a value through SetValue, which
 * redraws the handle and informs the listeners. OnPointerDown must precede OnDrag, because it
 * records the grab offset that dragging subtracts.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void Scrollbar::Describe(TypeBuilder<Scrollbar>& t) {
    t.Field("value", &Scrollbar::value)
        .Field("size", &Scrollbar::size)
        .Field("vertical", &Scrollbar::vertical)
        .Field("interactable", &Scrollbar::interactable)
        .Field("handleRect", &Scrollbar::handleRect);
}

void Scrollbar::Awake() {
    if (!handleRect)
        if (Transform* t = transform->Find("Sliding Area/Handle"))
            handleRect = t->gameObject->GetComponent<RectTransform>();
    UpdateVisuals();
}
void Scrollbar::OnEnable() { ui::AddLive(this); }
void Scrollbar::OnDisable() { ui::RemoveLive(this); }
Scrollbar::~Scrollbar() { ui::RemoveLive(this); }

void Scrollbar::SetValue(float v) {
    // The field can be written directly, so the old value is clamped before comparing: going from
    // a raw 3 to SetValue(1) is no change and runs no listener.
    const float old = math::Clamp01(value);
    value = math::Clamp01(v);
    UpdateVisuals();
    // Iterates over a copy, so a listener may call AddListener without invalidating the loop.
    if (value != old)
        for (const auto& l : std::vector(listeners_)) l(value);
}

void Scrollbar::SetSize(float s) {
    size = math::Clamp01(s);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const float s = math::Clamp01(size);
    // The handle travels only the part of the track it does not cover. Value 0.5 with size 0.2
    // gives anchors 0.4 to 0.6.
    const float lo = math::Clamp01(value) * (1 - s);
    const int axis = vertical ? 1 : 0;
    handle->anchorMin[axis] = lo;
    handle->anchorMax[axis] = lo + s;
    handle->anchorMin[1 - axis] = 0;
    handle->anchorMax[1 - axis] = 1;
}

float Scrollbar::FractionAt(const Vec2& screen) const {
    const RectTransform* handle = handleRect.Get();
    // The handle's anchors are fractions of its parent, so the pointer is measured against that
    // same rectangle. Outside it the result falls below 0 or above 1, and SetValue clamps the
    // value derived from it.
    const Transform* area = handle ? handle->transform->Parent() : nullptr;
    Canvas* canvas = nullptr;
    const UiRect r = ui::CanvasRectOf(area ? area->gameObject : gameObject, &canvas);
    if (!canvas) return 0;
    const Vec2 p = screen / canvas->ScaleFactor();
    const int axis = vertical ? 1 : 0;
    const float extent = r.Size()[axis];
    return extent > 0 ? (p[axis] - r.Min()[axis]) / extent : 0;
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
    if (!interactable) return;
    const float s = math::Clamp01(size);
    const float f = FractionAt(e.position);
    const float lo = math::Clamp01(value) * (1 - s);
    // On the handle: keep the grab point under the finger; on the track: centre the handle there.
    grabOffset_ = (f >= lo && f <= lo + s) ? f - lo : s * 0.5f;
    // Inverts the formula for `lo`. With size 0.2 and value 0.5, a press at 0.45 stores offset
    // 0.05 and gives 0.4 / 0.8, so the value stays 0.5. A handle filling the track has no travel,
    // and the test avoids dividing by zero.
    if (s < 1) SetValue((f - grabOffset_) / (1 - s));
}

void Scrollbar::OnDrag(const PointerEventData& e) {
    if (!interactable) return;
    const float s = math::Clamp01(size);
    if (s < 1) SetValue((FractionAt(e.position) - grabOffset_) / (1 - s));
}

}  // namespace kal
