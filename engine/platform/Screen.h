#pragma once
#include <functional>
#include <vector>

#include "engine/core/Services.h"

namespace engine {

/// The device screen as the game sees it: the logical resolution it renders
/// at (portrait 1080 x 1920 unless told otherwise), dpi and refresh rate. On
/// a phone these come from the device; here from the command line or the window.
class Screen {
 public:
  struct State {
    int width = 1080, height = 1920;
    int nativeWidth = 1080, nativeHeight = 1920;
    float dpi = 400.0f;
    int refreshRate = 60;
    bool fullScreen = false;
  };

  static int width() { return S().state.width; }
  static int height() { return S().state.height; }
  static float dpi() { return S().state.dpi; }
  static int refreshRate() { return S().state.refreshRate; }
  static bool fullScreen() { return S().state.fullScreen; }
  /// The resolution of the drawing surface; the window keeps its size and
  /// shows the picture scaled.
  static void SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) return;
    Service& screen = S();
    screen.state.width = width;
    screen.state.height = height;
    screen.state.fullScreen = fullScreen;
    for (auto& listener : screen.listeners) listener(width, height);
  }
  /// The display's native size, against which resolution changes are judged.
  static int nativeWidth() { return S().state.nativeWidth; }
  static int nativeHeight() { return S().state.nativeHeight; }

  /// Set by the platform layer at start.
  static void Configure(const State& state) { S().state = state; }
  static State& Mutable() { return S().state; }
  /// Called after SetResolution (the renderer resizes its targets).
  static void AddResolutionListener(std::function<void(int, int)> listener) {
    S().listeners.push_back(std::move(listener));
  }
  static void ClearResolutionListeners() { S().listeners.clear(); }

 private:
  struct Service {
    State state;
    std::vector<std::function<void(int, int)>> listeners;
  };
  static Service& S() { return Services::Current().Get<Service>(); }
};

}  // namespace engine
