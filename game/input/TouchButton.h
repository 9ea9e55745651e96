// Binds an on-screen button to the touch source: pointer down on this object calls the `down`
// method of `target`, pointer up its `up` method ("Button8Down" / "Button8Up" on "Touch").
// A finger that slides off the button still releases it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"

namespace kal {

class TouchControls;

class TouchButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
    KAL_COMPONENT(TouchButton)
public:
    Ref<TouchControls> target;
    std::string down;
    std::string up;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    static void Describe(TypeBuilder<TouchButton>& t);

private:
    void Call(const std::string& method);
};

}  // namespace kal
