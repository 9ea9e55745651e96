/*
 * Holds the render module's shared state: lists of enabled renderers, cameras and lights built on
 * first use, the one listener that renderer events go to, and whether a GL context exists. It also
 * registers the module's components.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

namespace kal {

namespace render {
EnabledList<MeshRenderer>& Renderers() {
    static EnabledList<MeshRenderer> list;
    return list;
}
EnabledList<Camera>& Cameras() {
    static EnabledList<Camera> list;
    return list;
}
EnabledList<Light>& Lights() {
    static EnabledList<Light> list;
    return list;
}

namespace {
RendererListener* listener = nullptr;
}  // namespace
RendererListener* Listener() { return listener; }
void SetListener(RendererListener* l) { listener = l; }

namespace {
uint64_t generation = 1;
bool current = false;
}  // namespace
uint64_t GlContextGeneration() { return generation; }
bool GlContextCurrent() { return current; }
void SetGlContext(bool isCurrent) {
    // Raised when a context is made and when it goes, so a remembered number stops matching: from
    // 1, opening gives 2 and closing 3.
    ++generation;
    current = isCurrent;
}
}  // namespace render

void RegisterRenderComponents() {
    RegisterComponent<MeshFilter>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<Camera>();
    RegisterComponent<Light>();
    RegisterComponent<RenderSettings>();
}

}  // namespace kal
