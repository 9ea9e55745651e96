/*
 * Maps a value in a range to fill and handle anchors, and a pointer position back to a value.
 * Pointer events pass through SetFromPointer to SetValue, which stores the clamped value, updates
 * the visuals and then runs the listeners. Awake looks up the default fill before the first
 * update, as UpdateVisuals skips parts that are not set.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
}

void Slider::Awake() {
    if (!fillRect)
        if (Transform* t = transform->Find("Fill Area/Fill")) fillRect = t->gameObject->GetComponent<RectTransform>();
    UpdateVisuals();
}
void Slider::OnEnable() { ui::AddLive(this); }
void Slider::OnDisable() { ui::RemoveLive(this); }
Slider::~Slider() { ui::RemoveLive(this); }

float Slider::Value() const {
    // The limits are sorted because minValue may be larger than maxValue, which makes the slider
    // run backwards.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    return math::Clamp(value, lo, hi);
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    // The signed difference keeps a reversed range working: from 10 to 0, a value of 7.5 gives
    // -2.5 / -10 = 0.25. Equal limits were handled above, since they would divide by zero.
    return math::Clamp01((Value() - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) {
    const float old = Value();
    value = v;
    // Value() clamps what was just stored, so listeners and later readers of the field see the
    // limited number.
    value = Value();
    UpdateVisuals();
    // The loop runs over a copy so that listeners may add others meanwhile.
    if (value != old)
        for (const auto& l : std::vector(listeners_)) l(value);
}

void Slider::UpdateVisuals() {
    const float f = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = f;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = f;
        handle->anchorMax.x = f;
    }
}

void Slider::SetFromPointer(const Vec2& screen) {
    const RectTransform* fill = fillRect.Get();
    // The fill's anchors are fractions of its parent, so that rectangle is the track; without a
    // fill the slider's own rectangle serves.
    const Transform* area = fill ? fill->transform->Parent() : nullptr;
    const GameObject* track = area ? area->gameObject : gameObject;
    Canvas* canvas = nullptr;
    const UiRect r = ui::CanvasRectOf(track, &canvas);
    if (!canvas || r.width <= 0) return;
    const float x = screen.x / canvas->ScaleFactor();
    // With limits 10 and 20 and a track at x 100, 200 wide, a pointer at 150 gives 0.25 and the
    // value 12.5.
    SetValue(minValue + (maxValue - minValue) * math::Clamp01((x - r.x) / r.width));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (interactable) SetFromPointer(e.position);
}
void Slider::OnDrag(const PointerEventData& e) {
    if (interactable) SetFromPointer(e.position);
}

}  // namespace kal
