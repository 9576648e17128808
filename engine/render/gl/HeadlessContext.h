#pragma once
#include <string>

namespace engine::gl {

/// An OpenGL 3.3 core context with no window and no display server: EGL's
/// surfaceless platform (Mesa's llvmpipe renders on the CPU). Everything is
/// drawn into framebuffer objects.
class HeadlessContext {
 public:
  HeadlessContext() = default;
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  /// False with `error` set when no context can be had.
  bool Create(std::string& error);
  bool MakeCurrent();
  bool valid() const { return context_ != nullptr; }

 private:
#ifndef __EMSCRIPTEN__
  // A browser has no EGL display: its build draws only into the page's canvas.
  void* display_ = nullptr;
#endif
  void* context_ = nullptr;
};

}  // namespace engine::gl
