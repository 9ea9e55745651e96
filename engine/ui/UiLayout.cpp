// Layout of the canvases: placing rectangles, the walk in drawing order, the pre-layout pass.
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiModule.h"

namespace kal::ui {

// A module registered on the world decides first, because it applies its own size override. The
// Screen size is used directly when there is no world or the world has no UI module.
Vec2 WindowSize(const World* world) {
    if (world)
        if (UiModule* m = world->GetService<UiModule>()) return {float(m->WindowWidth()), float(m->WindowHeight())};
    return {float(Screen::Width()), float(Screen::Height())};
}

// An object without a RectTransform takes its parent's rectangle unchanged. Otherwise the anchors
// span a box in the parent, sizeDelta is added to its size, and the pivot fixes where the result
// sits. With a 200 x 100 parent at the origin, anchors (0,0) to (1,1), sizeDelta (-20,-10), pivot
// (0.5,0.5) and no offset, the size is 180 x 90, the pivot point (100,50) and the corner (10,5).
UiRect Place(const RectTransform* rt, const UiRect& parent) {
    if (!rt) return parent;
    const Vec2 aMin = parent.Min() + rt->anchorMin * parent.Size();
    const Vec2 aMax = parent.Min() + rt->anchorMax * parent.Size();
    const Vec2 size = (aMax - aMin) + rt->sizeDelta;
    const Vec2 pivotPoint = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    const Vec2 min = pivotPoint - rt->pivot * size;
    return {min.x, min.y, size.x, size.y};
}

UiRect CanvasRectOf(const GameObject* go, Canvas** rootOut) {
    // The chain from this object up to its top-most canvas, then placed downwards.
    const GameObject* chain[64];
    int n = 0;
    Canvas* root = nullptr;
    int rootIndex = -1;
    // Each canvas found higher up replaces the one before, so a nested canvas loses to the
    // top-most. The bound of 64 keeps the writes inside the array.
    for (const Transform* t = &go->transform; t && n < 64; t = t->Parent()) {
        chain[n] = t->gameObject;
        if (Canvas* c = t->gameObject->GetComponent<Canvas>()) {
            root = c;
            rootIndex = n;
        }
        ++n;
    }
    if (rootOut) *rootOut = root;
    UiRect r{};
    int start = n - 1;
    if (root) {
        const Vec2 size = root->Size();
        r = {0, 0, size.x, size.y};
        // The root canvas fills its own size from the origin and is not placed, so placing starts
        // one level below it. Asked about the root itself, start is -1 and the full canvas
        // rectangle is returned.
        start = rootIndex - 1;
    }
    for (int i = start; i >= 0; --i) r = Place(chain[i]->GetComponent<RectTransform>(), r);
    return r;
}

std::vector<Canvas*> RootCanvases(const World* world) {
    std::vector<Canvas*> out;
    for (Canvas* c : LiveIn<Canvas>(world))
        if (c->IsRootCanvas()) out.push_back(c);
    // Stable, so canvases with equal sortingOrder keep their order in the live list.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {

bool IsClipper(const GameObject* go) {
    for (ScrollView* v : Live<ScrollView>())
        if (v->IsAlive() && v->gameObject->world == go->world && v->ViewportRect() &&
            v->ViewportRect()->gameObject == go)
            return true;
    return false;
}

void WalkNode(GameObject* go, const UiRect& parentRect, Visit v, const std::function<void(const Visit&)>& visit,
              bool anyClipper) {
    if (!go->ActiveInHierarchy() || !go->IsAlive()) return;
    // The visit is passed by value, so a clip set further down reaches this object's descendants
    // but not its siblings.
    v.object = go;
    v.rect = Place(go->GetComponent<RectTransform>(), parentRect);
    visit(v);
    // Done after the visit: a viewport is not clipped to its own rectangle, only its descendants
    // are. Nested viewports clip to their overlap.
    if (anyClipper && IsClipper(go)) {
        v.clip = v.clipped ? Intersect(v.clip, v.rect) : v.rect;
        v.clipped = true;
    }
    const UiRect own = v.rect;
    for (Transform* child : go->transform.Children()) WalkNode(child->gameObject, own, v, visit, anyClipper);
}

}  // namespace

void Walk(const World* world, const std::function<void(const Visit&)>& visit) {
    // Found once per walk, so a world without active scroll views skips the search for a viewport
    // at each object.
    const bool anyClipper = !LiveIn<ScrollView>(world).empty();
    for (Canvas* canvas : RootCanvases(world)) {
        const Vec2 size = canvas->Size();
        Visit v{canvas->gameObject, {0, 0, size.x, size.y}, {}, false, canvas, canvas->ScaleFactor()};
        visit(v);
        for (Transform* child : canvas->transform->Children())
            WalkNode(child->gameObject, v.rect, v, visit, anyClipper);
    }
}

std::shared_ptr<Texture> LoadPicture(const World* world, const std::string& relativePath) {
    const std::filesystem::path rel(relativePath);
    if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return nullptr;
    // Refused wherever it stands in the path, even in "a/../b.png", which would stay below the
    // directory.
    for (const auto& part : rel)
        if (part == "..") return nullptr;
    const Assets* assets = world ? world->GetAssets() : nullptr;
    const std::filesystem::path full = std::filesystem::path(assets ? assets->Dir() : Assets::DefaultDir()) / rel;
    // Weak entries share a picture while someone holds it, without keeping it alive. A failed load
    // is not remembered, so the next request reads the file again.
    static std::map<std::string, std::weak_ptr<Texture>> cache;
    if (auto hit = cache[full.string()].lock()) return hit;
    auto texture = Texture::Load(full.string());
    if (texture) cache[full.string()] = texture;
    return texture;
}

void Prepare(const World* world) {
    for (ScrollView* v : LiveIn<ScrollView>(world)) v->LayoutRows();
    for (Slider* s : LiveIn<Slider>(world)) s->UpdateVisuals();
    for (Scrollbar* s : LiveIn<Scrollbar>(world)) s->UpdateVisuals();
}

}  // namespace kal::ui
