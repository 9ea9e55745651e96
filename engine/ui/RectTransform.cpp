/*
 * Answers position and size queries for UI objects and turns requested positions or sizes back
 * into layout fields. The readers start from ui::CanvasRectOf, which yields a rectangle in
 * reference units and, on request, the canvas; ScreenRect multiplies by the canvas scale to reach
 * pixels. The setters store no result of their own: they adjust anchoredPosition or sizeDelta so
 * that the next query gives the requested value. The utility functions go the other way, from
 * window pixels to canvas or local points.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {
// An object without a parent gets a zero rectangle, so SetSize then stores the requested size
// directly in sizeDelta.
UiRect ParentRect(const RectTransform& rt) {
    const Transform* parent = rt.transform->Parent();
    return parent ? ui::CanvasRectOf(parent->gameObject, nullptr) : UiRect{};
}
}  // namespace

UiRect RectTransform::CanvasRect() const { return ui::CanvasRectOf(gameObject, nullptr); }

UiRect RectTransform::Rect() const {
    const UiRect r = CanvasRect();
    return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

UiRect RectTransform::ScreenRect() const {
    Canvas* canvas = nullptr;
    const UiRect r = ui::CanvasRectOf(gameObject, &canvas);
    // Without a canvas the scale falls back to 1. At scale 2, {10, 20, 100, 50} becomes {20, 40,
    // 200, 100}.
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Vec2 RectTransform::Position() const {
    const UiRect r = CanvasRect();
    return {r.x + pivot.x * r.width, r.y + pivot.y * r.height};
}

// The pivot moves one for one with anchoredPosition, so adding the remaining distance is enough:
// from (30, 40) to (50, 40) adds (20, 0).
void RectTransform::SetPosition(const Vec2& canvasPoint) { anchoredPosition += canvasPoint - Position(); }

Vec2 RectTransform::LocalPosition() const {
    const Transform* parent = transform->Parent();
    if (!parent) return Position();
    const RectTransform* prt = parent->gameObject->GetComponent<RectTransform>();
    const UiRect pr = ui::CanvasRectOf(parent->gameObject, nullptr);
    // A parent without a RectTransform is measured from its centre.
    const Vec2 ppivot = prt ? prt->pivot : Vec2(0.5f, 0.5f);
    return Position() - Vec2(pr.x + ppivot.x * pr.width, pr.y + ppivot.y * pr.height);
}

void RectTransform::SetLocalPosition(const Vec2& local) { anchoredPosition += local - LocalPosition(); }

void RectTransform::SetSize(const Vec2& size) {
    const UiRect pr = ParentRect(*this);
    // Stretched anchors already supply part of the size. With anchors 0 to 1 on a parent 200 wide,
    // a requested width of 150 stores -50.
    sizeDelta = size - (anchorMax - anchorMin) * pr.Size();
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* canvas = nullptr;
    ui::CanvasRectOf(gameObject, &canvas);
    return canvas;
}

namespace RectTransformUtility {

bool RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screenPoint) {
    return rect.ScreenRect().Contains(screenPoint);
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vec2& screenPoint, Vec2& worldPoint) {
    Canvas* canvas = rect.RootCanvas();
    if (!canvas) return false;
    const float s = canvas->ScaleFactor();
    // Written as a negated comparison so that NaN is rejected along with zero and negative scales,
    // before the division.
    if (!(s > 0)) return false;
    worldPoint = screenPoint / s;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screenPoint, Vec2& localPoint) {
    Vec2 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, world)) return false;
    localPoint = world - rect.Position();
    return true;
}

}  // namespace RectTransformUtility
}  // namespace kal
