// Engine-internal: the renderer's shader program, one source for desktop GL 3.3 and GL ES 3.0.
#pragma once

#include <string>

namespace kal::render {

// Point and spot lights that light one draw at most.
constexpr int kMaxDrawLights = 3;

// The shader body without its version line.
const char* SceneVertexShaderBody();
const char* SceneFragmentShaderBody();
// The version line (and precision) for the context kind, whether surfaces sample a picture,
// whether point and spot lights shine on them and whether vertices carry a colour (attribute 3).
std::string ShaderHeader(bool es, bool textured, bool lights = false, bool colored = false);
// Compiles and links the scene program; 0 with a reason in `error`.
unsigned int BuildProgram(bool es, bool textured, bool lights, bool colored, std::string& error);
// The edge filter over the finished 3D view: uniforms uScene (the view's picture, unit 0) and
// uTexel (1 / its size); drawn as one triangle of three vertices with any vertex array bound.
unsigned int BuildEdgeFilter(bool es, std::string& error);
// Compiles and links a program from two complete sources (version line included); 0 with the
// compiler's or linker's reason in `error`. Needs a current GL context.
unsigned int LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

}  // namespace kal::render
