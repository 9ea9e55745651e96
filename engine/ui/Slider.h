// A value from minValue to maxValue (0 to 1 by default), shown as a fill over a background.
//
// The fill is the child "Fill Area/Fill" unless `fillRect` names another: its anchors span from
// the left edge of its parent to the value's fraction (anchorMin.x = 0, anchorMax.x = fraction;
// its sizeDelta.x is left to the layout data). A handle, when set, is anchored at the fraction.
// When interactable, pressing or dragging inside the slider sets the value from the pointer's x
// within the fill's parent rectangle.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace kal {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
    KAL_COMPONENT(Slider)
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    float minValue = 0;
    float maxValue = 1;
    // May be written directly; the layout shows it clamped. SetValue also runs the listeners.
    float value = 0;
    bool interactable = true;

    static void Describe(TypeBuilder<Slider>& t);

    float Value() const;
    // Clamped to [minValue, maxValue]; runs the listeners when the value changes.
    void SetValue(float v);
    // value as a fraction of the range, 0..1.
    float NormalizedValue() const;
    void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Slider() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    // Moves the fill and handle to the value; the UI module runs it before each layout use.
    void UpdateVisuals();

private:
    void SetFromPointer(const Vec2& screen);
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace kal
