/*
 * Creates and releases an OpenGL 3.3 core context through EGL, with no surface bound for drawing
 * or reading. Create picks a display, initialises EGL, selects desktop OpenGL and makes the
 * context, then stores both handles so that MakeCurrent can bind them. The destructor unbinds and
 * destroys the context but leaves the display initialised.
 */
#include "engine/render/gl/HeadlessContext.h"

#include <epoxy/egl.h>

#include <cstring>
#include <string>

namespace engine::gl {

namespace {

// Matches whole names in a space-separated list, so a longer name that merely starts the same does
// not count: "EGL_foo" is passed over in "EGL_foo_bar EGL_foo" until the second entry. A null
// list, which EGL returns when it has no client extensions to report, counts as not found.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  std::size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

}  // namespace

HeadlessContext::~HeadlessContext() {
  if (context_) {
    auto display = static_cast<EGLDisplay>(display_);
    // EGL puts off destroying a context while it is current, so it is released from this thread
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
  }
  // The display stays initialised: EGL displays are per process, and a later
  // engine in the same process (tests) reuses it.
}

bool HeadlessContext::Create(std::string& error) {
  EGLDisplay display = EGL_NO_DISPLAY;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // Also reached when the surfaceless platform is offered but gives no display.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) {
    error = "no EGL display (surfaceless platform unavailable)";
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    error = "eglInitialize failed";
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL has no desktop OpenGL";
    return false;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // No matching config is not an error: the context is then requested with EGL_NO_CONFIG_KHR,
  // which suits a context that never gets a surface.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = "eglCreateContext for OpenGL 3.3 core failed (error " + std::to_string(eglGetError()) + ")";
    return false;
  }
  // Stored before the bind because MakeCurrent reads these members; if it fails, the destructor
  // still destroys the context.
  display_ = display;
  context_ = context;
  if (!MakeCurrent()) {
    error = "eglMakeCurrent without a surface failed";
    return false;
  }
  return true;
}

bool HeadlessContext::MakeCurrent() {
  if (!context_) return false;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

}  // namespace engine::gl
