/*
 * Opens the SDL window with its GL context, keeps the letterbox layout that maps window
 * coordinates to screen pixels, and pumps SDL's queue into PlatformEvents. If video, the window or
 * the context cannot be had, the engine goes on with the layout marked closed, and the conversions
 * then fall back to the whole screen. Each frame the layout is refreshed before events are
 * dispatched, so listeners that convert pointer positions use current values. That layout is
 * static state, so it describes one window at a time.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"

namespace engine {

// The smaller ratio wins, so the picture fits both ways and the rest becomes bars. A 1080x1920
// screen in a 1000x960 area gets scale 0.5: 540x960 at x 230, y 0. Sizes below 1 count as 1 to
// avoid dividing by zero.
void Window::FitRect(float areaWidth, float areaHeight, float& x, float& y, float& w, float& h) {
  float sw = static_cast<float>(std::max(1, Screen::width())), sh = static_cast<float>(std::max(1, Screen::height()));
  float scale = std::min(areaWidth / sw, areaHeight / sh);
  w = sw * scale;
  h = sh * scale;
  x = (areaWidth - w) * 0.5f;
  y = (areaHeight - h) * 0.5f;
}

Vector2 Window::ToScreenPoint(float windowX, float windowY) {
  // SDL reports the point's cell; its centre is half a point further in.
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  if (!st().open || st().layout.viewWidth <= 0 || st().layout.viewHeight <= 0) {
    return {windowX + 0.5f, sh - windowY - 0.5f};
  }
  const Layout& l = st().layout;
  float u = (windowX + 0.5f - l.viewX) / l.viewWidth;
  float v = (windowY + 0.5f - l.viewY) / l.viewHeight;
  // v runs down from the picture's top and screen y runs up, hence 1 - v. Nothing is clamped: a
  // point on the bars gives coordinates outside the screen.
  return {u * sw, (1.0f - v) * sh};
}

Vector2 Window::NormalizedToScreenPoint(float x, float y) {
  if (!st().open) return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
  const Layout& l = st().layout;
  // The fraction covers the whole window, bars included, so it becomes window points before the
  // picture's offset is removed. The lower bound keeps an empty picture from dividing by zero.
  float u = (x * static_cast<float>(l.windowWidth) - l.viewX) / std::max(l.viewWidth, 1e-6f);
  float v = (y * static_cast<float>(l.windowHeight) - l.viewY) / std::max(l.viewHeight, 1e-6f);
  return {u * static_cast<float>(Screen::width()), (1.0f - v) * static_cast<float>(Screen::height())};
}

WindowSystem::WindowSystem(WindowConfig config) : config_(std::move(config)) {
  if (config_.headless) {
    // Synthetic input (scripts, tests) can still go through SDL's queue.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) initFlags_ = SDL_INIT_EVENTS;
    Window::SetLayout(false, Window::Layout());
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("could not start SDL video, running without a window: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) initFlags_ = SDL_INIT_EVENTS;
    Window::SetLayout(false, Window::Layout());
    return;
  }
  initFlags_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

  int width = config_.width, height = config_.height;
  // If either side is missing, both are derived. On a usable area of 1920x1000, a 1080x1920 screen
  // is scaled by 0.9 * 1000 / 1920 = 0.46875 to 506x900. The 1.0 in the minimum keeps small
  // screens from being enlarged.
  if (width <= 0 || height <= 0) {
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    float scale = 1.0f;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      scale = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / sw, 0.9f * static_cast<float>(usable.h) / sh});
    }
    width = std::max(1, static_cast<int>(std::lround(sw * scale)));
    height = std::max(1, static_cast<int>(std::lround(sh * scale)));
  }

#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // GL attributes affect only windows and contexts created later, so they must all be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    Log::Error(std::string("could not open a window, running without one: ") + SDL_GetError());
    Window::SetLayout(false, Window::Layout());
    return;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("could not create an OpenGL 3.3 core context for the window: ") + SDL_GetError());
    Close();
    return;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // The frame loop paces itself to the target frame rate; vsync only prevents tearing.
  if (config_.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!config_.vsync) SDL_GL_SetSwapInterval(0);
  SDL_DisplayMode mode;
  // Fills in the rate only when Screen holds none. The display index is negative on failure, hence
  // the bound at 0.
  if (Screen::refreshRate() <= 0 && SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0) {
    Screen::Mutable().refreshRate = mode.refresh_rate;
  }
  UpdateLayout();
  Log::Info("window " + std::to_string(width) + "x" + std::to_string(height) + " showing a " +
            std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " screen");
}

WindowSystem::~WindowSystem() { Close(); }

// The context goes before its window, and both before the subsystem they depend on. Handles and
// flags are cleared, so the destructor may run this again after the constructor already did.
void WindowSystem::Close() {
  if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  Window::SetLayout(false, Window::Layout());
  if (initFlags_) {
    SDL_QuitSubSystem(initFlags_);
    initFlags_ = 0;
  }
}

void WindowSystem::OnShutdown() {}

bool WindowSystem::MakeCurrent() {
  return window_ && context_ && SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void WindowSystem::Swap() {
  if (window_ && context_) SDL_GL_SwapWindow(window_);
}

void WindowSystem::DrawableSize(int& width, int& height) const {
  // Stays 0x0 without a window. On a high-DPI display these are pixels, which can exceed the
  // window's size in points.
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

bool Window::HasTouchDevice() { return SDL_GetNumTouchDevices() > 0; }

void WindowSystem::UpdateLayout() {
  if (!window_) return;
  Window::Layout l;
  SDL_GetWindowSize(window_, &l.windowWidth, &l.windowHeight);
  Window::FitRect(static_cast<float>(l.windowWidth), static_cast<float>(l.windowHeight), l.viewX, l.viewY, l.viewWidth,
                  l.viewHeight);
  Window::SetLayout(true, l);
}

void WindowSystem::OnFrameStart() {
  if (!initFlags_) return;
  // The screen's shape may have changed (a new resolution), which moves the picture in the window.
  UpdateLayout();
  SDL_Event sdlEvent;
  PlatformEvent event;
  while (SDL_PollEvent(&sdlEvent)) {
    if (!translator_.Translate(sdlEvent, event)) continue;
    // Done before the dispatch so that listeners to the resize already see the new layout.
    if (event.type == PlatformEvent::Type::Resized) UpdateLayout();
    PlatformEvents::Dispatch(event);
    // Listeners hear of the quit before the engine is asked to stop, and the loop still drains the
    // remaining events.
    if (event.type == PlatformEvent::Type::Quit) {
      if (auto* engine = Engine::TryInstance()) engine->Quit(0);
    }
  }
}

}  // namespace engine
