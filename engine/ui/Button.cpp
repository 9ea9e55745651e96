/*
 * A button turns pointer events into clicks and keeps the tint of its target graphic in step with
 * its state. Presses arrive through the pointer handlers, which set pressed_, and LateUpdate
 * applies the tint again from whatever the fields then hold. Click runs the process-wide hook,
 * then the onClick calls, then the code listeners. The calls come from scene data through the
 * codec, which checks what it can at load, while RunCall looks up target and method afresh at each
 * click.
 */
#include "engine/ui/Button.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace kal {

// Returns an error text at the first problem, and by then `out` may be partly filled. The target
// is read last, so its codec's result is the result of the whole read.
std::string FieldCodec<ButtonCall>::Read(const Json& v, ButtonCall& out, FieldContext& ctx) {
    if (!v.is_object())
        return "expected an object with \"target\", \"method\" and optional \"component\", \"argument\"";
    // Unknown members are errors, so a misspelt optional key such as "args" is reported rather
    // than ignored.
    for (const auto& [key, value] : v.items())
        if (key != "target" && key != "component" && key != "method" && key != "argument")
            return "unknown member \"" + key + "\" of a button call";
    if (!v.contains("method") || !v["method"].is_string() || v["method"].get<std::string>().empty())
        return "a button call needs a \"method\" text";
    out.method = v["method"].get<std::string>();
    // Only a call that names a component has its method checked here; without one the method name
    // is taken as it stands.
    if (v.contains("component")) {
        if (!v["component"].is_string()) return "\"component\" must be a text";
        out.component = v["component"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Global().Find(out.component);
        if (!type) return "no component type \"" + out.component + "\"";
        const MethodInfo* m = type->FindMethod(out.method);
        if (!m) return "component " + out.component + " has no method \"" + out.method + "\"";
    }
    if (v.contains("argument")) {
        if (!v["argument"].is_string()) return "\"argument\" must be a text";
        out.argument = v["argument"].get<std::string>();
        // Tells an empty argument from an absent one: RunCall sends the message with a text for
        // "argument": "" and without one when the key is missing.
        out.hasArgument = true;
    }
    if (!v.contains("target")) return "a button call needs a \"target\" object path";
    return FieldCodec<Ref<GameObject>>::Read(v["target"], out.target, ctx);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Method("Click", &Button::Click);
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

// White is put back so that a graphic which outlives the button's enabled state does not keep the
// pressed or disabled colour.
void Button::OnDisable() {
    pressed_ = false;
    if (Graphic* g = targetGraphic.Get()) g->tint = Color::White();
}

// Applied anew here because interactable and the colours are public fields without setters; a
// direct write to them shows after the next LateUpdate.
void Button::LateUpdate() { ApplyTint(); }

void Button::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed, so a button switched off while held turns to disabledColor at
    // once.
    g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!interactable) return;
    pressed_ = true;
    ApplyTint();
}

// Unlike the press, this does not test interactable: a button switched off while held must still
// lose its pressed state.
void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

namespace {
// A function-local static is built on first use, so a hook can be set even during static
// initialisation.
std::function<void(const Button&)>& ClickHook() {
    static std::function<void(const Button&)> hook;
    return hook;
}
}  // namespace

void Button::SetClickHook(std::function<void(const Button&)> hook) { ClickHook() = std::move(hook); }

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    if (const auto& hook = ClickHook()) hook(*this);
    // A call may destroy this button (a panel closing itself): keep going on copies only.
    const Ref<Button> self(this);
    // The copies are taken after the hook, so what a call or listener adds to these lists first
    // runs on the next click.
    const std::vector<ButtonCall> calls = onClick;
    const auto listeners = listeners_;
    for (const ButtonCall& call : calls) RunCall(call);
    for (const auto& l : listeners) l();
    (void)self;
}

void Button::RunCall(const ButtonCall& call) {
    GameObject* target = call.target.Get();
    if (!target) {
        log::Warn("button " + Name() + ": the target of " + call.method + " is gone");
        return;
    }
    if (call.component.empty()) {
        if (call.hasArgument) target->SendMessage(call.method, call.argument);
        else target->SendMessage(call.method);
        return;
    }
    Component* c = target->GetComponentByName(call.component);
    const MethodInfo* m = c ? c->Type().FindMethod(call.method) : nullptr;
    if (!m) {
        log::Warn("button " + Name() + ": " + target->name + " has no " + call.component + "." + call.method);
        return;
    }
    // Without an argument in the data the method gets an empty text.
    m->call(*c, call.argument);
}

}  // namespace kal
