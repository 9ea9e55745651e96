// The rectangle of a UI object, laid out against its parent's rectangle.
//
// A RectTransform sits beside the object's Transform. UI space is the canvas's reference space:
// units of the canvas reference size (640 x 360 scaled to the window), origin at the canvas's
// bottom-left corner, y up. The UI does not read or write the object's Transform: move UI
// objects through SetPosition / SetLocalPosition / anchoredPosition. Rectangles are computed
// from the fields on every query (cost: the depth of the object below its canvas).
//
// Layout follows the usual anchor model:
//   anchor box   = parent rect spanned by anchorMin .. anchorMax (fractions of the parent rect)
//   size         = anchor box size + sizeDelta
//   pivot point  = lerp(anchor box min, anchor box max, pivot) + anchoredPosition
//   rect         = the size placed so that `pivot` (a fraction of the size) is on the pivot point
// An object below a canvas without a RectTransform is laid out as if stretched over its parent.
// Rotation and scale of UI objects are not applied.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Canvas;

// An axis-aligned rectangle: x, y of the lower-left corner, width and height.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
    KAL_COMPONENT(RectTransform)
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    static void Describe(TypeBuilder<RectTransform>& t);

    // The rectangle relative to the own pivot point, in reference units (x, y = -pivot * size).
    UiRect Rect() const;
    // The rectangle in canvas space (reference units, origin bottom-left of the root canvas).
    UiRect CanvasRect() const;
    // The rectangle in window pixels, origin bottom-left.
    UiRect ScreenRect() const;

    // The pivot point in canvas space; setting it moves anchoredPosition so the pivot lands there.
    Vec2 Position() const;
    void SetPosition(const Vec2& canvasPoint);
    // The pivot point relative to the parent's pivot point.
    Vec2 LocalPosition() const;
    void SetLocalPosition(const Vec2& local);
    // Sets the size keeping anchors: sizeDelta = size - anchor box size.
    void SetSize(const Vec2& size);

    // The root canvas this object is drawn on; null when it is not below one.
    Canvas* RootCanvas() const;
};

// Conversions between window pixels (origin bottom-left) and UI space.
namespace RectTransformUtility {
// True when the window point lies inside the rectangle (pixels, origin bottom-left).
bool RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screenPoint);
// The canvas-space point under a window point, on the plane of `rect`. False when `rect` is not
// below a canvas that is laid out in the window.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vec2& screenPoint, Vec2& worldPoint);
// The same point relative to the rectangle's own pivot point.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screenPoint, Vec2& localPoint);
}  // namespace RectTransformUtility

}  // namespace kal
