// Engine-internal: the renderer's shader program, one source for desktop GL 3.3 and GL ES 3.0.
#pragma once

#include <string>

namespace kal::render {

// The shader body without its version line.
const char* SceneVertexShaderBody();
const char* SceneFragmentShaderBody();
// The version line (and precision) for the context kind, and whether surfaces sample a picture.
std::string ShaderHeader(bool es, bool textured);
// Compiles and links the scene program; 0 with a reason in `error`.
unsigned int BuildProgram(bool es, bool textured, std::string& error);

}  // namespace kal::render
