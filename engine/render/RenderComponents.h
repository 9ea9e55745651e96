// Registers the render module's components (MeshFilter, MeshRenderer, Camera, Light,
// RenderSettings) for scene data. The application calls it once.
#pragma once

namespace kal {

void RegisterRenderComponents();

}  // namespace kal
