// A floating virtual stick of the touch layout ("LeftAxis", "RightAxis").
//
// Where the finger lands inside `joyArea`, the ring (`joyRadius`, child "Radius") and the knob
// (`joyPoint`, "Radius/Point") appear; dragging moves the knob and `value` is the knob's offset
// from the ring centre divided by the ring radius (inside the unit circle while `limit` is set).
// The ring is always 300 x 300 reference units and the knob 150 x 150, whatever the layout says.
// Every press sends "SaveTouchAxisTransparence" to "Touch" (the sticks share one fade value).
// A disabled stick takes no pointer events. A stick switched off while a finger holds it (the
// touch source left) forgets that finger: it reads 0, and its ring is gone when it comes back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

namespace kal {

class RectTransform;

class TouchAxis : public Component, public IPointerHandler {
    KAL_COMPONENT(TouchAxis)
public:
    Vec2 value{0, 0};
    bool limit = true;
    float limitSize = 300;
    float noLimitSize = 100;
    Ref<RectTransform> joyArea;
    Ref<RectTransform> joyRadius;
    Ref<RectTransform> joyPoint;

    float Radius() const { return radius_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    static void Describe(TypeBuilder<TouchAxis>& t);

private:
    bool ToAreaPoint(const Vec2& screen, Vec2& point) const;
    float radius_ = 150;
    bool sized_ = false;
    bool held_ = false;  // a finger is on the stick
};

}  // namespace kal
