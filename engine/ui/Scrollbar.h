// A scroll position from 0 to 1 with a handle whose length is `size` of the track.
//
// The handle is `handleRect` (by default the child "Sliding Area/Handle"). Vertical bars run
// bottom to top (value 0 puts the handle at the bottom, 1 at the top), horizontal ones left to
// right. The handle's anchors span [value * (1 - size), value * (1 - size) + size] along the
// bar. Dragging the handle moves the value by the pointer's movement; pressing the track outside
// the handle jumps the handle's centre to the pointer.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace kal {

class Scrollbar : public Component, public IPointerDownHandler, public IDragHandler {
    KAL_COMPONENT(Scrollbar)
    Ref<RectTransform> handleRect;
    bool vertical = true;
    bool interactable = true;
    // May be written directly; the layout shows them clamped to [0, 1].
    float value = 0;
    float size = 0.2f;

    static void Describe(TypeBuilder<Scrollbar>& t);

    void SetValue(float v);  // clamped to [0, 1]; runs listeners on change
    void SetSize(float s);   // clamped to [0, 1]
    void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Scrollbar() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void UpdateVisuals();

private:
    float FractionAt(const Vec2& screen) const;
    float grabOffset_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace kal
