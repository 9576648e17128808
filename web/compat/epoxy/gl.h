// The browser build's GL: WebGL 2 through emscripten, which is OpenGL ES 3.0.
// The renderer loads GL through libepoxy on the desktop; these are the parts
// of libepoxy's interface it uses, answered for the one context a page has.
#pragma once
#include <GLES3/gl3.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl() { return false; }

/// The context's version as 10 * major + minor, read from "OpenGL ES 3.0 (WebGL 2.0)".
inline int epoxy_gl_version() {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return 10 * major + minor;
}
