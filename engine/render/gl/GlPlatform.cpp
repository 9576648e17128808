/*
 * Asks epoxy what kind of context is current and derives the shader dialect and the version check
 * from it, so a context must be current before either call.
 */
#include "engine/render/gl/GlPlatform.h"

#include <epoxy/gl.h>

namespace engine::gl {

GlslDialect ContextDialect() { return epoxy_is_desktop_gl() ? GlslDialect::Desktop330 : GlslDialect::Es300; }

bool ContextIsSufficient(std::string& error) {
  const bool desktop = epoxy_is_desktop_gl();
  const int needed = desktop ? 33 : 30;
  // epoxy reports major * 10 + minor, so 3.3 is 33 and one comparison covers both numbers.
  const int offered = epoxy_gl_version();
  if (offered >= needed) return true;
  error = std::string(desktop ? "OpenGL" : "OpenGL ES") + " " + std::to_string(needed / 10) + "." +
          std::to_string(needed % 10) + " is needed, the context offers " + std::to_string(offered / 10) + "." +
          std::to_string(offered % 10);
  return false;
}

}  // namespace engine::gl
