// A pressable widget. A click runs its onClick calls, then its code listeners.
//
// Each call names a target object (path in the same file), optionally a component type on it,
// a method name and optionally a text argument. With a component type, the method runs on that
// component of the target (active or not); without one, the message goes to every component of
// the (active) target that has the method, like SendMessage. An unknown component or method is
// logged and skipped. A button that is not interactable takes no presses and is drawn greyed.
//
// Colour transition: the target graphic (by default the Image on the same object) is tinted with
// normalColor, pressedColor while held, disabledColor while not interactable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace kal {

struct ButtonCall {
    Ref<GameObject> target;
    std::string component;  // type name; empty: every component with the method
    std::string method;
    std::string argument;
    bool hasArgument = false;
};

template <>
struct FieldCodec<ButtonCall> {
    static const char* Name() { return "button call"; }
    static std::string Read(const Json& v, ButtonCall& out, FieldContext& ctx);
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
    KAL_COMPONENT(Button)
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(TypeBuilder<Button>& t);

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Runs the click as a press and release would (does nothing when not interactable).
    void Click();
    bool IsPressed() const { return pressed_; }
    // Runs after every click of any button (the game sounds its interface here); one per process.
    static void SetClickHook(std::function<void(const Button&)> hook);

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void RunCall(const ButtonCall& call);
    void ApplyTint();
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

}  // namespace kal
