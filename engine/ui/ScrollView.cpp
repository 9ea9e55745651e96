/*
 * Scrolls a content rectangle vertically and keeps an optional scrollbar in step. Dragging, the
 * scrollbar listener and SetVerticalNormalizedPosition all change `offset_` and then call
 * LayoutRows, which stacks the rows, limits the offset and moves the content. LayoutRows also
 * pushes size and value to the scrollbar, whose listener leads back here; `syncingBar_` breaks
 * that loop.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void ScrollView::Describe(TypeBuilder<ScrollView>& t) {
    t.Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("verticalScrollbar", &ScrollView::verticalScrollbar)
        .Field("rowTemplate", &ScrollView::rowTemplate)
        .Field("spacing", &ScrollView::spacing)
        .Field("padding", &ScrollView::padding)
        .Field("stackRows", &ScrollView::stackRows);
}

void ScrollView::Awake() {
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        // The bar stores the listener and may outlive this view, so the lambda holds a Ref and
        // tests it on each call.
        const Ref<ScrollView> self(this);
        bar->AddListener([self](float v) {
            if (ScrollView* view = self.Get(); view && !view->syncingBar_) view->SetVerticalNormalizedPosition(v);
        });
    }
}
void ScrollView::OnEnable() { ui::AddLive(this); }
void ScrollView::OnDisable() { ui::RemoveLive(this); }
// Also runs after OnDisable has already removed the view, so RemoveLive has to accept an object
// that is not registered.
ScrollView::~ScrollView() { ui::RemoveLive(this); }

RectTransform* ScrollView::ViewportRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

GameObject* ScrollView::AddRow() {
    RectTransform* c = content.Get();
    if (!rowTemplate || !c) return nullptr;
    GameObject* row = gameObject->world->Instantiate(*rowTemplate.get, c->transform);
    LayoutRows();
    return row;
}

float ScrollView::ScrollRange() const {
    const RectTransform* c = content.Get();
    const RectTransform* v = ViewportRect();
    if (!c || !v) return 0;
    return std::max(0.0f, c->CanvasRect().height - v->CanvasRect().height);
}

float ScrollView::VerticalNormalizedPosition() const {
    const float range = ScrollRange();
    // The offset counts down from the top while the normalized value counts up from the bottom.
    // With content 500 high, a viewport of 200 and offset 75, the range is 300 and the result
    // 0.75.
    return range > 0 ? 1 - math::Clamp01(offset_ / range) : 1;
}

void ScrollView::SetVerticalNormalizedPosition(float v) {
    offset_ = (1 - math::Clamp01(v)) * ScrollRange();
    LayoutRows();
}

void ScrollView::OnDrag(const PointerEventData& e) {
    Canvas* canvas = nullptr;
    ui::CanvasRectOf(gameObject, &canvas);
    // Pointer deltas are in pixels and the offset in reference units: 30 pixels at scale 2 scroll
    // by 15. The sum may leave the valid range until LayoutRows clamps it.
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // Moving the finger up pulls the content up, showing rows further down.
    offset_ += e.delta.y / scale;
    LayoutRows();
}

void ScrollView::LayoutRows() {
    RectTransform* c = content.Get();
    if (!c) return;
    if (stackRows) {
        // `y` is the distance from the content's top edge. With padding 10, spacing 5 and two rows
        // of 40, the rows sit at -10 and -55, and the content becomes 105 high.
        float y = padding;
        bool first = true;
        for (Transform* child : c->transform->Children()) {
            GameObject* row = child->gameObject;
            // Skipped rows take up neither height nor spacing.
            if (!row->IsAlive() || !row->ActiveSelf()) continue;
            RectTransform* rt = row->GetComponent<RectTransform>();
            if (!rt) continue;
            if (!first) y += spacing;
            first = false;
            rt->anchorMin.y = 1;
            rt->anchorMax.y = 1;
            rt->pivot.y = 1;
            rt->anchoredPosition.y = -y;
            y += rt->sizeDelta.y;
        }
        y += padding;
        c->anchorMin = {0, 1};
        c->anchorMax = {1, 1};
        c->pivot = {0.5f, 1};
        c->sizeDelta = {0, y};
    }
    // Has to follow the stacking, since ScrollRange reads the content height just set. When rows
    // disappear, this pulls the offset back into the shorter range.
    offset_ = math::Clamp(offset_, 0, ScrollRange());
    c->anchoredPosition.y = offset_;
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        const float contentHeight = c->CanvasRect().height;
        const float viewHeight = ViewportRect() ? ViewportRect()->CanvasRect().height : 0;
        // SetValue may run the listener added in Awake; without the flag it would call
        // SetVerticalNormalizedPosition and re-enter this method.
        syncingBar_ = true;
        bar->SetSize(contentHeight > 0 ? math::Clamp01(viewHeight / contentHeight) : 1);
        bar->SetValue(VerticalNormalizedPosition());
        syncingBar_ = false;
    }
}

}  // namespace kal
