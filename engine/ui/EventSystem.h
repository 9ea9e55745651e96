// Pointer events of the UI: down, drag, up and click, routed to the top-most widget.
//
// A pointer press finds the top-most raycast target under the pointer: canvases by sortingOrder,
// then later siblings over earlier ones, children over their parent; only active, enabled
// Graphics with raycastTarget inside their clip rectangle count. From that widget up its parents,
// the first object with an enabled down handler (or click handler) becomes the pressed object and
// the first one with a drag handler becomes the drag object. Every enabled handler component on
// such an object gets the event (a disabled component gets none).
// - Moves of a pressed pointer start a drag once they pass `dragThreshold` window pixels; from
//   then on every move sends OnDrag. When the drag object is not the pressed object, the pressed
//   object gets OnPointerUp at drag start and no click follows.
// - Release sends OnPointerUp to the pressed object, and OnPointerClick when the pointer is still
//   over the same click handler.
// Pointers are independent: several fingers can hold several widgets at once.
//
// In play the UI module feeds the EventSystem from engine/input's touches (the mouse arrives as
// one finger while the cursor is free). Tests inject events with PointerDown/Move/Up.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kal {

class GameObject;
class Graphic;
class World;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0, 0};       // window pixels, origin bottom-left
    Vec2 delta{0, 0};          // since the previous event of this pointer
    Vec2 pressPosition{0, 0};  // where the pointer went down
    bool dragging = false;
    GameObject* pressed = nullptr;  // the pressed object (null if none took the press)
    GameObject* hit = nullptr;      // the raycast target under the pointer now
};

// Implement any of these on a component to receive the event.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
// The three hooks of press-and-hold controls (touch buttons, sticks), each with a default no-op.
class IPointerHandler : public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    void OnPointerDown(const PointerEventData&) override {}
    void OnPointerUp(const PointerEventData&) override {}
    void OnDrag(const PointerEventData&) override {}
};

class EventSystem {
public:
    explicit EventSystem(World& world);

    float dragThreshold = 10;

    // Injected or device pointer events, window pixels with origin bottom-left.
    void PointerDown(int pointerId, const Vec2& position);
    void PointerMove(int pointerId, const Vec2& position);
    void PointerUp(int pointerId, const Vec2& position);
    // Releases a pointer without a click (a touch the device cancelled).
    void PointerCancel(int pointerId);

    // The top-most raycast target under a window point; null when none.
    Graphic* Raycast(const Vec2& position) const;
    // Every raycast target under the point, top-most first.
    std::vector<Graphic*> RaycastAll(const Vec2& position) const;
    // True when a raycast target is under the point, or (no argument) under any held pointer or
    // the mouse position.
    bool IsPointerOverWidget(const Vec2& position) const;
    bool IsPointerOverWidget() const;
    bool IsPointerHeld(int pointerId) const { return pointers_.count(pointerId) != 0; }

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> pressed;
        Ref<GameObject> drag;
        Ref<GameObject> click;
        bool eligibleForClick = false;
    };
    World& world_;
    std::map<int, Pointer> pointers_;
};

}  // namespace kal
