#pragma once
#include <string>

#include "engine/render/gl/ShaderPrelude.h"

namespace engine::gl {

// Everything that differs between desktop OpenGL 3.3 core and OpenGL ES 3.0
// (WebGL 2) is decided here; the rest of the renderer calls only what both
// offer. Desktop-only, and so kept out of every other file: the desktop
// version check, the GLSL 3.30 dialect, and entry points ES lacks
// (glDrawBuffer, glPolygonMode, glClearDepth, glDepthRange, glMapBuffer,
// glGetTexImage, glTexImage1D, GL_CLAMP_TO_BORDER, GL_QUADS).

/// The shading language the current context compiles.
GlslDialect ContextDialect();

/// False, with the reason, when the current context is older than the
/// renderer needs (3.3 desktop, 3.0 ES).
bool ContextIsSufficient(std::string& error);

}  // namespace engine::gl
