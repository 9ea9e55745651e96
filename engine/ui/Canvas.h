// The root of a UI tree drawn over the 3D view.
//
// A canvas lays out its subtree against a reference size (640 x 360) scaled to the window: the
// scale factor blends the width ratio and the height ratio by `matchWidthOrHeight` (0 width,
// 1 height, geometric blend between), and the canvas rectangle is the window in reference units
// (window size / scale factor). With `shrinkToFit` the scale factor is at most the smaller of the
// two ratios, so the whole reference size stays inside any window shape (a screen-filling panel on
// a tall phone or a very wide one) at the cost of smaller units there. Text is rasterised at the window's pixel size,
// so it stays sharp. Canvases draw in order of `sortingOrder` (higher on top); equal orders keep creation order. A
// canvas below another canvas is an ordinary node of its parent's tree.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Canvas : public Component {
    KAL_COMPONENT(Canvas)
    Vec2 referenceResolution{640, 360};
    float matchWidthOrHeight = 0.5f;
    bool shrinkToFit = false;
    int sortingOrder = 0;

    static void Describe(TypeBuilder<Canvas>& t);

    // Window pixels per reference unit for the current window size.
    float ScaleFactor() const;
    // The canvas size in reference units for the current window size.
    Vec2 Size() const;
    // True when no canvas is above this one.
    bool IsRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
};

}  // namespace kal
