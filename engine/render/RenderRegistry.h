// Engine-internal: the render components that are enabled, in the order they were enabled.
#pragma once

#include <algorithm>
#include <vector>

namespace kal {

class MeshRenderer;
class Camera;
class Light;

namespace render {

template <class T>
struct EnabledList {
    std::vector<T*> items;
    uint64_t version = 1;
    void Add(T* c) {
        if (std::find(items.begin(), items.end(), c) == items.end()) items.push_back(c);
        ++version;
    }
    void Remove(T* c) {
        auto it = std::find(items.begin(), items.end(), c);
        if (it != items.end()) items.erase(it);
        ++version;
    }
};

EnabledList<MeshRenderer>& Renderers();

// Hears of every renderer's changes: the render module's index of what it draws (RenderIndex).
// One at a time: a GL render module sets itself while it is open.
class RendererListener {
public:
    virtual ~RendererListener() = default;
    virtual void RendererEnabled(MeshRenderer* r) = 0;
    virtual void RendererDisabled(MeshRenderer* r) = 0;
    virtual void RendererDestroyed(MeshRenderer* r) = 0;
    // Its materials or its mesh were replaced.
    virtual void RendererChanged(MeshRenderer* r) = 0;
};
RendererListener* Listener();
void SetListener(RendererListener* listener);
EnabledList<Camera>& Cameras();
EnabledList<Light>& Lights();

// Bumped whenever a GL context is made or lost: GL names from another generation are stale.
uint64_t GlContextGeneration();
bool GlContextCurrent();
void SetGlContext(bool current);

}  // namespace render
}  // namespace kal
