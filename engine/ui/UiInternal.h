// Engine-internal helpers of the UI module: window size, registries of live widgets, the walk of
// the canvases in drawing order.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace kal {

class Canvas;
class Graphic;
class Texture;

namespace ui {

// The window size the UI lays out against (the UI module's override, else the render Screen,
// else 640 x 360).
Vec2 WindowSize(const World* world);

// Enabled widgets of one kind, across worlds (each entry knows its world through gameObject).
template <class T>
std::vector<T*>& Live() {
    static std::vector<T*> list;
    return list;
}
template <class T>
void AddLive(T* c) {
    auto& l = Live<T>();
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
}
template <class T>
void RemoveLive(T* c) {
    auto& l = Live<T>();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}
template <class T>
std::vector<T*> LiveIn(const World* world) {
    std::vector<T*> out;
    for (T* c : Live<T>())
        if (c->IsAlive() && c->gameObject->world == world && c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

// Lays out a rectangle inside its parent rectangle (both in the same space).
UiRect Place(const RectTransform* rt, const UiRect& parent);
// The rectangle of an object in canvas space and the root canvas above it (null if none).
UiRect CanvasRectOf(const GameObject* go, Canvas** rootOut);

// Root canvases of a world in drawing order (sortingOrder, then creation order).
std::vector<Canvas*> RootCanvases(const World* world);

struct Visit {
    GameObject* object;
    UiRect rect;  // canvas units
    UiRect clip;  // canvas units; meaningful when clipped
    bool clipped;
    Canvas* canvas;  // root canvas
    float scale;     // window pixels per canvas unit
};
// Every active object below each root canvas, parents before children, earlier siblings first
// (that is, back to front).
void Walk(const World* world, const std::function<void(const Visit&)>& visit);

// A picture file below the world's asset directory, shared between images; null when the path
// is absolute, climbs out with "..", or the file cannot be read.
std::shared_ptr<Texture> LoadPicture(const World* world, const std::string& relativePath);

// Runs scroll views, sliders and scrollbars so their rows, fills and handles match their values.
void Prepare(const World* world);

inline UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace ui
}  // namespace kal
