#pragma once
#include <functional>
#include <vector>

namespace engine {

/// The device screen as the game sees it: the logical resolution it renders
/// at (portrait 1080 x 1920 unless told otherwise), dpi and refresh rate. On
/// a phone these come from the device; here from the command line or the window.
class Screen {
 public:
  static int width() { return s.width; }
  static int height() { return s.height; }
  static float dpi() { return s.dpi; }
  static int refreshRate() { return s.refreshRate; }
  static bool fullScreen() { return s.fullScreen; }
  /// The resolution of the drawing surface; the window keeps its size and
  /// shows the picture scaled.
  static void SetResolution(int width, int height, bool fullScreen);
  /// The display's native size, against which resolution changes are judged.
  static int nativeWidth() { return s.nativeWidth; }
  static int nativeHeight() { return s.nativeHeight; }

  struct State {
    int width = 1080, height = 1920;
    int nativeWidth = 1080, nativeHeight = 1920;
    float dpi = 400.0f;
    int refreshRate = 60;
    bool fullScreen = false;
  };
  /// Set by the platform layer at start.
  static void Configure(const State& state) { s = state; }
  static State& Mutable() { return s; }
  /// Called after SetResolution (the renderer resizes its targets).
  static void AddResolutionListener(std::function<void(int, int)> listener) { listeners().push_back(std::move(listener)); }
  static void ClearResolutionListeners() { listeners().clear(); }

 private:
  static std::vector<std::function<void(int, int)>>& listeners() {
    static std::vector<std::function<void(int, int)>> l;
    return l;
  }
  static State s;
};

// Defined outside the class: State's member initialisers are not usable
// until Screen is complete.
inline Screen::State Screen::s{};

inline void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return;
  s.width = width;
  s.height = height;
  s.fullScreen = fullScreen;
  for (auto& listener : listeners()) listener(width, height);
}

}  // namespace engine
