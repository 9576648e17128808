#include "engine/input/InputSystem.h"

#include <fstream>
#include <map>

#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/Browser.h"
#endif

namespace engine {
namespace {

std::uint64_t g_activeToken = 0;
std::uint64_t g_nextToken = 0;
InputSystem::WindowMapping g_mapping;
// SDL's finger ids are large and arbitrary; readers expect small ones, reused
// once a finger lifts, as on a phone.
std::map<SDL_FingerID, int> g_fingers;

Vector2 DefaultMapping(std::uint32_t /*windowId*/, Vector2 p) { return Window::ToScreenPoint(p.x, p.y); }

Vector2 MapWindowPoint(std::uint32_t windowId, Vector2 p) {
  return g_mapping ? g_mapping(windowId, p) : DefaultMapping(windowId, p);
}

int FingerIndex(SDL_FingerID finger, bool create) {
  if (auto it = g_fingers.find(finger); it != g_fingers.end()) return it->second;
  if (!create) return -1;
  int id = 0;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [_, used] : g_fingers) {
      if (used == id) taken = true;
    }
    if (!taken) break;
  }
  g_fingers[finger] = id;
  return id;
}

KeyCode FromSdlKey(SDL_Keycode k) {
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  return KeyCode::None;
}

int FromSdlButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

bool InputSystem::Translate(const SDL_Event& ev, InputEvent& out) {
  out = InputEvent{};
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches reach input as fingers; SDL's mouse copies of them would press twice.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
      int button = FromSdlButton(ev.button.button);
      if (button < 0) return false;
      out.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::Press : InputEvent::Type::Release;
      out.source = InputEvent::Source::Mouse;
      out.button = button;
      out.position = MapWindowPoint(ev.button.windowID, {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
      out.hasPosition = true;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
      out.type = InputEvent::Type::Move;
      out.source = InputEvent::Source::Mouse;
      out.position = MapWindowPoint(ev.motion.windowID, {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
      out.hasPosition = true;
      return true;
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return false;
      float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      out.type = InputEvent::Type::Scroll;
      out.source = InputEvent::Source::Mouse;
      out.scroll = {static_cast<float>(ev.wheel.x) * flip, static_cast<float>(ev.wheel.y) * flip};
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      bool down = ev.type == SDL_FINGERDOWN;
      int id = FingerIndex(ev.tfinger.fingerId, down);
      if (id < 0) return false;
      out.type = down ? InputEvent::Type::Press
                      : (ev.type == SDL_FINGERUP ? InputEvent::Type::Release : InputEvent::Type::Move);
      out.source = InputEvent::Source::Touch;
      out.pointerId = id;
      out.position = Window::NormalizedToScreenPoint(ev.tfinger.x, ev.tfinger.y);
      out.hasPosition = true;
      if (ev.type == SDL_FINGERUP) g_fingers.erase(ev.tfinger.fingerId);
      Input::SetTouchSupported(true);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.key.repeat) return false;
      KeyCode key = FromSdlKey(ev.key.keysym.sym);
      if (key == KeyCode::None) return false;
      out = InputEvent::KeyEvent(key, ev.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.type = InputEvent::Type::Focus;
        out.down = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void InputSystem::SetWindowMapping(WindowMapping mapping) { g_mapping = std::move(mapping); }

InputSystem::InputSystem(const InputConfig& config) {
  Input::Reset();
  g_fingers.clear();
  // A headless run stands in for a phone: a touch screen whose first finger
  // also drives the mouse position and button 0, but no mouse of its own
  // until a script or bot sends mouse events. A window has a mouse; fingers
  // count once seen.
  bool headless = Engine::TryInstance() && Engine::TryInstance()->config().headless;
  Input::SetMousePresent(!headless);
#ifdef __EMSCRIPTEN__
  // A browser registers its touch screen only at the first touch; the page knows earlier.
  Input::SetTouchSupported(web::HasTouchScreen() || SDL_GetNumTouchDevices() > 0);
#else
  Input::SetTouchSupported(headless || SDL_GetNumTouchDevices() > 0);
#endif
  if (!config.scriptPath.empty()) {
    std::vector<std::string> errors;
    script_ = InputScript::Load(config.scriptPath, errors);
    for (auto& e : errors) Log::Error("input script: " + e);
    Log::Info("input script " + config.scriptPath.string() + ": " + std::to_string(script_.entries().size()) +
              " events");
  }
  recordPath_ = config.recordPath;
  if (!recordPath_.empty()) {
    // Recorded in physical-screen pixels: the render resolution a position
    // was read in changes with resolution control, the screen does not.
    Input::SetRecorder([this](const InputEvent& e) {
      InputEvent kept = e;
      if (kept.hasPosition) kept.position = InputScript::Positions::CurrentScreen().FromRender(kept.position);
      recorded_.push_back({Time::frameCount(), kept});
    });
  } else {
    Input::SetRecorder(nullptr);
  }
  listenerToken_ = ++g_nextToken;
  g_activeToken = listenerToken_;
  std::uint64_t token = listenerToken_;
  // The listener outlives this system in the static fan-out; the token keeps
  // an old engine's listener from feeding a newer run.
  PlatformEvents::AddListener([token](const SDL_Event& ev) {
    if (token != g_activeToken) return;
    InputEvent e;
    if (Translate(ev, e)) Input::Queue(e);
  });
}

InputSystem::~InputSystem() {
  WriteRecording();
  Input::SetRecorder(nullptr);
  if (g_activeToken == listenerToken_) g_activeToken = 0;
}

void InputSystem::WriteRecording() {
  if (recordPath_.empty() || recordingWritten_) return;
  recordingWritten_ = true;
  std::ofstream out(recordPath_, std::ios::binary | std::ios::trunc);
  out << InputScript::Write(recorded_, InputScript::Positions::CurrentScreen());
  if (!out) {
    Log::Error("could not write the input recording to " + recordPath_.string());
  } else {
    Log::Info("input recording: " + std::to_string(recorded_.size()) + " events written to " + recordPath_.string());
  }
}

void InputSystem::OnFrameStart() {
  script_.QueueDue(Time::frameCount());
  Input::BeginFrame();
}

void InputSystem::OnShutdown() {
  WriteRecording();
  if (g_activeToken == listenerToken_) g_activeToken = 0;
}

void AddInputOptions(CLI::App& app, InputConfig& config) {
  app.add_option("--input-script", config.scriptPath,
                 "JSON timed input events (press, move, release, key) addressed by frame, positions in the space "
                 "the script names (physical screen pixels, 0-1 of the screen, or render pixels)");
  app.add_option("--input-record", config.recordPath,
                 "Write the run's input to this file as an input script (physical screen pixels) when the run ends");
}

InputSystem& InstallInput(Engine& engine, const InputConfig& config) {
  if (auto* existing = engine.GetSystem<InputSystem>()) return *existing;
  return engine.AddSystem<InputSystem>(config);
}

}  // namespace engine
