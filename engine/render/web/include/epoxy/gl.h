// The browser build: WebGL 2 is GL ES 3.0, whose functions emscripten links directly; what the
// engine asks of libepoxy has the answers of that context.
#pragma once
#include <GLES3/gl3.h>

static inline bool epoxy_is_desktop_gl(void) { return false; }
static inline int epoxy_gl_version(void) { return 30; }
