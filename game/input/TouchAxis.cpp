/*
 * Turns pointer events into a stick vector. A press puts ring and knob under the finger, a drag
 * moves the knob and derives the vector from its local position, and a release zeroes the vector.
 * Press and drag both convert screen positions through ToAreaPoint, and drag relies on the radius
 * set in OnEnable.
 */
#include "game/input/TouchAxis.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kal {

namespace {
constexpr float kRingSize = 300;
}

void TouchAxis::OnEnable() {
    if (held_) {
        // The finger that held it lifted while it was off: no pointer-up ever came.
        held_ = false;
        if (RectTransform* ring = joyRadius.Get()) ring->gameObject->SetActive(false);
    }
    // Sized once, when first enabled: the ring is 300 x 300 and the knob half of that, whatever
    // the layout gave them, so the radius is always 150.
    if (sized_) return;
    sized_ = true;
    limit = true;
    limitSize = kRingSize;
    noLimitSize = 100;
    if (RectTransform* ring = joyRadius.Get()) ring->SetSize({kRingSize, kRingSize});
    if (RectTransform* knob = joyPoint.Get()) knob->SetSize({kRingSize * 0.5f, kRingSize * 0.5f});
    radius_ = kRingSize * 0.5f;
}

// held_ stays set here, which is how the next OnEnable knows that a finger was lost.
void TouchAxis::OnDisable() { value = {0, 0}; }

// Returns false without an area or when the conversion fails; a drag then keeps its last value.
bool TouchAxis::ToAreaPoint(const Vec2& screen, Vec2& point) const {
    RectTransform* area = joyArea.Get();
    return area && RectTransformUtility::ScreenPointToWorldPointInRectangle(*area, screen, point);
}

void TouchAxis::OnPointerDown(const PointerEventData& e) {
    held_ = true;
    if (RectTransform* ring = joyRadius.Get()) ring->gameObject->SetActive(true);
    Vec2 p;
    if (ToAreaPoint(e.position, p)) {
        if (RectTransform* ring = joyRadius.Get()) ring->SetPosition(p);
        if (RectTransform* knob = joyPoint.Get()) knob->SetPosition(p);
    }
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("SaveTouchAxisTransparence");
}

void TouchAxis::OnDrag(const PointerEventData& e) {
    Vec2 p;
    if (!ToAreaPoint(e.position, p)) return;
    RectTransform* knob = joyPoint.Get();
    if (!knob) return;
    knob->SetPosition(p);
    // The knob is a child of the ring, so its local position is the offset from the centre. An
    // offset of (300, 0) is clamped to (150, 0) and gives value (1, 0); (75, 0) gives (0.5, 0).
    if (limit) knob->SetLocalPosition(math::ClampLength(knob->LocalPosition(), radius_));
    const Vec2 local = knob->LocalPosition();
    value = {local.x / radius_, local.y / radius_};
}

void TouchAxis::OnPointerUp(const PointerEventData& e) {
    held_ = false;
    value = {0, 0};
    if (RectTransform* ring = joyRadius.Get()) ring->gameObject->SetActive(false);
}

void TouchAxis::Describe(TypeBuilder<TouchAxis>& t) {
    t.Field("value", &TouchAxis::value)
        .Field("limit", &TouchAxis::limit)
        .Field("limitSize", &TouchAxis::limitSize)
        .Field("noLimitSize", &TouchAxis::noLimitSize)
        .Field("joyArea", &TouchAxis::joyArea)
        .Field("joyRadius", &TouchAxis::joyRadius)
        .Field("joyPoint", &TouchAxis::joyPoint);
}

}  // namespace kal
