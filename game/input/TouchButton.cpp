/*
 * Forwards pointer presses and releases to methods of the target, found by name in its type
 * registry. With no target, an empty name or an unregistered method, the event does nothing.
 */
#include "game/input/TouchButton.h"

#include "game/input/TouchControls.h"

namespace kal {

void TouchButton::Call(const std::string& method) {
    TouchControls* t = target.Get();
    if (!t || method.empty()) return;
    if (const MethodInfo* m = t->Type().FindMethod(method)) m->call(*t, {});
}

void TouchButton::OnPointerDown(const PointerEventData&) { Call(down); }
void TouchButton::OnPointerUp(const PointerEventData&) { Call(up); }

void TouchButton::Describe(TypeBuilder<TouchButton>& t) {
    t.Field("target", &TouchButton::target).Field("down", &TouchButton::down).Field("up", &TouchButton::up);
}

}  // namespace kal
