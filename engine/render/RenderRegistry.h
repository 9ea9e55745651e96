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
EnabledList<Camera>& Cameras();
EnabledList<Light>& Lights();

// Bumped whenever a GL context is made or lost: GL names from another generation are stale.
uint64_t GlContextGeneration();
bool GlContextCurrent();
void SetGlContext(bool current);

}  // namespace render
}  // namespace kal
