// A scrolling list: a viewport that clips a content rectangle whose children are rows.
//
// With `stackRows` (the default), rows are the active children of `content`, stacked from the
// top down in sibling order with `spacing` between them; each keeps its own height (sizeDelta.y)
// and its horizontal layout. The content is anchored to the top edge of the viewport, spans its
// width, and its height follows the rows (plus `padding` top and bottom). Rows
// may be added by anyone (Instantiate below `content`) or with AddRow from `rowTemplate`.
// The content scrolls vertically by dragging anywhere over the view (buttons in rows still click
// when the finger does not move past the drag threshold) and through `verticalScrollbar`.
// Normalized position 1 shows the top, 0 the bottom, like the scrollbar.
// Drawing and pointer hits are clipped to the viewport (by default the view's own rectangle).
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace kal {

class Scrollbar;

class ScrollView : public Component, public IDragHandler {
    KAL_COMPONENT(ScrollView)
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    Ref<Scrollbar> verticalScrollbar;
    TemplateRef rowTemplate;
    float spacing = 0;
    float padding = 0;
    bool stackRows = true;

    static void Describe(TypeBuilder<ScrollView>& t);

    // Builds a row from rowTemplate as the last child of content; null without a template.
    GameObject* AddRow();
    // 1 top, 0 bottom; 1 when the content fits in the viewport.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    // The viewport's RectTransform (the view's own when `viewport` is not set).
    RectTransform* ViewportRect() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ScrollView() override;
    void OnDrag(const PointerEventData& e) override;
    // Stacks the rows and updates the scrollbar; the UI module calls it before each layout use.
    void LayoutRows();

private:
    float ScrollRange() const;
    float offset_ = 0;  // how far the content is scrolled down from the top, reference units
    bool syncingBar_ = false;
};

}  // namespace kal
