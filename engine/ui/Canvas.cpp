/*
 * A canvas maps window pixels to reference units and keeps itself registered as live while
 * enabled. Size depends on ScaleFactor, and both ask for the window size at each call, so nothing
 * needs refreshing after a resize.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("shrinkToFit", &Canvas::shrinkToFit)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) AddComponent<RectTransform>();
}

float Canvas::ScaleFactor() const {
    const Vec2 window = ui::WindowSize(gameObject->world);
    // A scale of 1 keeps the logarithms finite and the division in Size valid when a dimension is
    // zero.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || window.x <= 0 || window.y <= 0) return 1.0f;
    const float m = math::Clamp01(matchWidthOrHeight);
    // A geometric blend, so a window twice as wide and half as high keeps the scale at 1 for 0.5.
    const float logW = std::log2(window.x / referenceResolution.x);
    // For 640 x 360 in a 1280 x 360 window, logW is 1 and logH 0; a match of 0.5 gives 2^0.5,
    // about 1.41, and shrinkToFit lowers that to 1.
    const float logH = std::log2(window.y / referenceResolution.y);
    const float blended = std::exp2(logW + (logH - logW) * m);
    if (!shrinkToFit) return blended;
    return std::min({blended, window.x / referenceResolution.x, window.y / referenceResolution.y});
}

Vec2 Canvas::Size() const { return ui::WindowSize(gameObject->world) / ScaleFactor(); }

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = transform->Parent(); t; t = t->Parent())
        if (t->gameObject->GetComponent<Canvas>()) return false;
    return true;
}

}  // namespace kal

namespace kal {
void Canvas::OnEnable() { ui::AddLive(this); }
void Canvas::OnDisable() { ui::RemoveLive(this); }
// Covers destruction without a preceding OnDisable.
Canvas::~Canvas() { ui::RemoveLive(this); }
}  // namespace kal
