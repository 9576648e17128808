#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/platform/SdlEventTranslator.h"

struct SDL_Window;

namespace engine {

/// Where the game's picture sits in the desktop window, for turning SDL's
/// window coordinates (points, y down) into screen pixels (y up). Without a
/// window, window coordinates are taken as screen pixels counted from the top.
class Window {
 public:
  static bool isOpen() { return st().open; }
  /// A mouse position from SDL (window points, y from the top) in screen pixels (y from the bottom).
  static Vector2 ToScreenPoint(float windowX, float windowY);
  /// An SDL touch position (0..1 over the window, y from the top) in screen pixels.
  static Vector2 NormalizedToScreenPoint(float x, float y);
  /// The window's size in points, and the picture's rectangle inside it (letterboxed to the screen's shape).
  struct Layout {
    int windowWidth = 0, windowHeight = 0;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // points, from the top-left
  };
  static const Layout& layout() { return st().layout; }
  /// A touch screen is attached, as far as the device has reported one.
  static bool HasTouchDevice();

  /// For the window system (and tests).
  static void SetLayout(bool open, const Layout& layout) {
    st().open = open;
    st().layout = layout;
  }
  /// The largest rectangle of the screen's shape centred in an area.
  static void FitRect(float areaWidth, float areaHeight, float& x, float& y, float& w, float& h);

 private:
  struct State {
    bool open = false;
    Layout layout;
  };
  static State& st() {
    static State state;
    return state;
  }
};

struct WindowConfig {
  std::string title = "fartgame";
  /// 0: the screen's size scaled down to fit the desktop.
  int width = 0, height = 0;
  bool fullScreen = false;
  bool vsync = true;
  /// No window: only SDL's event queue is pumped (synthetic events still flow).
  bool headless = false;
};

/// Opens the desktop window with an OpenGL 3.3 core context, pumps SDL's
/// events at the start of every frame into PlatformEvents, and quits the
/// engine when the window is closed. Headless, it opens nothing and only
/// drains SDL's event queue.
class WindowSystem final : public EngineSystem {
 public:
  explicit WindowSystem(WindowConfig config = {});
  ~WindowSystem() override;
  const char* systemName() const override { return "window"; }
  int order() const override { return -1000; }
  void OnFrameStart() override;
  void OnShutdown() override;

  /// A window with a current GL context exists.
  bool hasContext() const { return context_ != nullptr; }
  bool MakeCurrent();
  void Swap();
  void DrawableSize(int& width, int& height) const;
  SDL_Window* sdlWindow() const { return window_; }

 private:
  void UpdateLayout();
  void Close();
  WindowConfig config_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  unsigned initFlags_ = 0;
  SdlEventTranslator translator_;
};

}  // namespace engine
