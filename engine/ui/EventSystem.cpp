// Pointer routing: raycast in drawing order, handler lookup up the parents, press, drag, click.
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiModule.h"

namespace kal {

namespace {

// Handler interfaces are not derived from Component, so only a dynamic_cast on the live object can
// tell whether a component implements H.
template <class H>
bool HasHandler(const GameObject* go) {
    for (const auto& c : go->Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first object from `go` up its parents with an enabled handler of kind H.
template <class H>
GameObject* HandlerAbove(GameObject* go) {
    // The search starts at `go` itself and gives null for a null `go`.
    for (Transform* t = go ? &go->transform : nullptr; t; t = t->Parent())
        if (HasHandler<H>(t->gameObject)) return t->gameObject;
    return nullptr;
}

// Runs `call` on every enabled handler of kind H on `go`. Handlers may destroy objects, so the
// list is taken first and each entry is checked before its call.
template <class H, class F>
void Send(GameObject* go, F call) {
    if (!go || !go->IsAlive()) return;
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    // An earlier handler may have destroyed or disabled a later one: the Ref then yields null, or
    // the enabled test fails, and that one is skipped.
    for (const Ref<Component>& r : targets)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

// The point is divided by the visit's scale to bring window pixels into the units of its
// rectangles. Walk visits in drawing order, so the hits come out bottom first and are reversed on
// return.
std::vector<Graphic*> EventSystem::RaycastAll(const Vec2& position) const {
    std::vector<Graphic*> hits;
    ui::Walk(&world_, [&](const ui::Visit& v) {
        const Vec2 p = position / v.scale;
        if (!v.rect.Contains(p) || (v.clipped && !v.clip.Contains(p))) return;
        for (const auto& c : v.object->Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->IsAlive() && g->IsActiveAndEnabled() && g->raycastTarget) hits.push_back(g);
        }
    });
    return {hits.rbegin(), hits.rend()};
}

Graphic* EventSystem::Raycast(const Vec2& position) const {
    auto hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverWidget(const Vec2& position) const { return Raycast(position) != nullptr; }

// Held pointers count at their last known position, then current touches; the mouse counts only
// while the cursor is not locked.
bool EventSystem::IsPointerOverWidget() const {
    for (const auto& [id, p] : pointers_)
        if (IsPointerOverWidget(p.data.position)) return true;
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (IsPointerOverWidget(Input::GetTouch(i).position)) return true;
    if (Input::CursorLock() == CursorLockMode::None && IsPointerOverWidget(Input::MousePosition())) return true;
    return false;
}

void EventSystem::PointerDown(int pointerId, const Vec2& position) {
    // A second press with the same id first ends the old one, so the widget held before still gets
    // its OnPointerUp.
    if (pointers_.count(pointerId)) PointerCancel(pointerId);
    ui::Prepare(&world_);
    Pointer p;
    p.data.pointerId = pointerId;
    p.data.position = p.data.pressPosition = position;
    Graphic* hit = Raycast(position);
    GameObject* hitObject = hit ? hit->gameObject : nullptr;
    p.data.hit = hitObject;
    GameObject* press = HandlerAbove<IPointerDownHandler>(hitObject);
    GameObject* click = HandlerAbove<IPointerClickHandler>(hitObject);
    // With no down handler up the parents, the click object counts as pressed; the Send below then
    // finds no down handler on it and delivers nothing.
    if (!press) press = click;
    p.pressed = press;
    p.click = click;
    p.drag = HandlerAbove<IDragHandler>(hitObject);
    p.eligibleForClick = true;
    p.data.pressed = press;
    // Stored before the event goes out, so a handler that asks about this pointer or cancels it
    // finds it. The handlers get a copy of the data because the map entry may be erased under
    // them.
    pointers_[pointerId] = p;
    const PointerEventData data = p.data;
    Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerMove(int pointerId, const Vec2& position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    if (p.data.delta == Vec2(0, 0)) return;
    ui::Prepare(&world_);
    // The distance is measured from the press position, not from the last move. With a threshold
    // of 10, a press at (100, 100) moved to (106, 100) is no drag yet; moving on to (106, 108)
    // gives a distance of exactly 10 and starts it, with a first delta of (0, 8).
    if (!p.data.dragging && p.drag && glm::length(position - p.data.pressPosition) >= dragThreshold) {
        p.data.dragging = true;
        // A drag that belongs to someone else (a list under a row button) takes the press away.
        if (p.pressed.Get() != p.drag.Get()) {
            // The press is cleared before OnPointerUp is sent, so the release cannot reach the
            // same object twice, and the later drag events carry a null `pressed`.
            GameObject* pressed = p.pressed.Get();
            p.pressed.Reset();
            p.eligibleForClick = false;
            p.data.pressed = nullptr;
            const PointerEventData data = p.data;
            Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        }
    }
    // Looked up again because an OnPointerUp handler may have cancelled this pointer, which would
    // leave `p` dangling.
    it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.data.dragging) return;
    const PointerEventData data = it->second.data;
    Send<IDragHandler>(it->second.drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerUp(int pointerId, const Vec2& position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // A release at a new position counts as a move first, so a final jump past the threshold can
    // still start a drag and take the click away.
    if (it->second.data.position != position) PointerMove(pointerId, position);
    it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    // Removed before the events are sent, so handlers already see the pointer as not held and may
    // reuse its id.
    pointers_.erase(it);
    ui::Prepare(&world_);
    Graphic* hit = Raycast(position);
    p.data.hit = hit ? hit->gameObject : nullptr;
    p.data.position = position;
    const PointerEventData data = p.data;
    Send<IPointerUpHandler>(p.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Read only after OnPointerUp has run, since a handler there may have destroyed the click
    // object.
    GameObject* click = p.click.Get();
    // Click handlers are compared, not the graphics hit: pressing a button's label and releasing
    // over its icon is still a click on that button.
    if (p.eligibleForClick && click && HandlerAbove<IPointerClickHandler>(p.data.hit) == click)
        Send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

// The copy is erased from the map before the event, as in PointerUp, but no raycast is made:
// handlers get the position and hit of the last recorded event.
void EventSystem::PointerCancel(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);
    const PointerEventData data = p.data;
    Send<IPointerUpHandler>(p.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

}  // namespace kal
