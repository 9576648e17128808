/*
 * Gathers window events and script events into Input's queue and has them applied once per frame.
 * Platform events are translated and queued as they arrive; OnFrameStart adds the script's due
 * events and then calls BeginFrame. When recording, the events come back through Input's recorder
 * as they are applied, are kept in screen pixels, and are written as a script on shutdown or
 * destruction, whichever comes first. The window mapping is shared by the whole process and not
 * tied to one InputSystem.
 */
#include "engine/input/InputSystem.h"

#include <fstream>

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

InputSystem::WindowMapping g_mapping;

Vector2 DefaultMapping(std::uint32_t /*windowId*/, Vector2 p) { return Window::ToScreenPoint(p.x, p.y); }

// An empty mapping falls back to the window's own layout, so passing nullptr to SetWindowMapping
// restores the default.
Vector2 MapWindowPoint(std::uint32_t windowId, Vector2 p) {
  return g_mapping ? g_mapping(windowId, p) : DefaultMapping(windowId, p);
}

}  // namespace

bool InputSystem::Translate(const PlatformEvent& ev, InputEvent& out) {
  using Type = PlatformEvent::Type;
  // Starts from a fresh event, so a reused `out` carries nothing over from the one before. After a
  // false return it holds only defaults.
  out = InputEvent{};
  switch (ev.type) {
    case Type::PointerDown:
    case Type::PointerMove:
    case Type::PointerUp:
      out.type = ev.type == Type::PointerDown ? InputEvent::Type::Press
                                              : (ev.type == Type::PointerUp ? InputEvent::Type::Release : InputEvent::Type::Move);
      out.hasPosition = true;
      if (ev.pointer == PlatformEvent::Pointer::Touch) {
        out.source = InputEvent::Source::Touch;
        out.pointerId = ev.pointerId;
        // Touch positions arrive as fractions rather than window points, so they bypass the
        // installed window mapping.
        out.position = Window::NormalizedToScreenPoint(ev.position.x, ev.position.y);
        // A side effect on Input: the first finger seen turns touch support on, even if no touch
        // device was found at startup.
        Input::SetTouchSupported(true);
      } else {
        out.source = InputEvent::Source::Mouse;
        // A move belongs to no button, so the field keeps its default of 0.
        if (ev.type != Type::PointerMove) out.button = ev.button;
        out.position = MapWindowPoint(ev.windowId, ev.position);
      }
      return true;
    case Type::Scroll:
      out.type = InputEvent::Type::Scroll;
      out.source = InputEvent::Source::Mouse;
      out.scroll = ev.scroll;
      return true;
    case Type::KeyDown:
    case Type::KeyUp:
      // Auto-repeat of a held key is dropped, so holding it does not queue a new key-down each
      // time.
      if (ev.repeat) return false;
      out = InputEvent::KeyEvent(ev.key, ev.type == Type::KeyDown);
      return true;
    case Type::FocusGained:
    case Type::FocusLost:
      out.type = InputEvent::Type::Focus;
      out.down = ev.type == Type::FocusGained;
      return true;
    default:
      return false;
  }
}

void InputSystem::SetWindowMapping(WindowMapping mapping) { g_mapping = std::move(mapping); }

InputSystem::InputSystem(const InputConfig& config) {
  // Input's state is static and may hold keys and events of an earlier run, so it is cleared
  // before anything is set or queued here.
  Input::Reset();
  // A headless run stands in for a phone: a touch screen whose first finger
  // also drives the mouse position and button 0, but no mouse of its own
  // until a script or bot sends mouse events. A window has a mouse; fingers
  // count once seen.
  bool headless = Engine::TryInstance() && Engine::TryInstance()->config().headless;
  Input::SetMousePresent(!headless);
#ifdef __EMSCRIPTEN__
  // A browser registers its touch screen only at the first touch; the page knows earlier.
  Input::SetTouchSupported(web::HasTouchScreen() || Window::HasTouchDevice());
#else
  Input::SetTouchSupported(headless || Window::HasTouchDevice());
#endif
  if (!config.scriptPath.empty()) {
    std::vector<std::string> errors;
    script_ = InputScript::Load(config.scriptPath, errors);
    // Faults are logged and do not stop the run; the events that parsed are still played.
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
      // BeginFrame calls this while applying the event, so the frame number is the one
      // OnFrameStart gave to QueueDue. An event recorded at frame 120 is thus replayed at frame
      // 120.
      recorded_.push_back({Time::frameCount(), kept});
    });
  } else {
    Input::SetRecorder(nullptr);
  }
  platformEvents_ = PlatformEvents::Subscribe([](const PlatformEvent& ev) {
    InputEvent e;
    if (Translate(ev, e)) Input::Queue(e);
  });
}

InputSystem::~InputSystem() {
  WriteRecording();
  // The recorder captures `this` and must not outlive the object.
  Input::SetRecorder(nullptr);
}

// Called from both OnShutdown and the destructor; the flag lets only the first call write. It is
// set before writing, so a failed write is reported once and not tried again.
void InputSystem::WriteRecording() {
  if (recordPath_.empty() || recordingWritten_) return;
  recordingWritten_ = true;
  std::ofstream out(recordPath_, std::ios::binary | std::ios::trunc);
  out << InputScript::Write(recorded_, InputScript::Positions::CurrentScreen());
  // A file that could not be opened also leaves the stream in a failed state, so this one check
  // covers opening as well as writing.
  if (!out) {
    Log::Error("could not write the input recording to " + recordPath_.string());
  } else {
    Log::Info("input recording: " + std::to_string(recorded_.size()) + " events written to " + recordPath_.string());
  }
}

void InputSystem::OnFrameStart() {
  // Must come before BeginFrame, which applies the queue. The other way round, a script event for
  // frame 10 would only show in frame 11.
  script_.QueueDue(Time::frameCount());
  Input::BeginFrame();
}

void InputSystem::OnShutdown() {
  WriteRecording();
  platformEvents_.Reset();
}

void AddInputOptions(OptionList& options, InputConfig& config) {
  options.Value("--input-script", config.scriptPath,
                 "JSON timed input events (press, move, release, key) addressed by frame, positions in the space "
                 "the script names (physical screen pixels, 0-1 of the screen, or render pixels)");
  options.Value("--input-record", config.recordPath,
                 "Write the run's input to this file as an input script (physical screen pixels) when the run ends");
}

InputSystem& InstallInput(Engine& engine, const InputConfig& config) {
  // A second call returns the system already there and ignores its `config`, so the options must
  // be parsed before the first call.
  if (auto* existing = engine.GetSystem<InputSystem>()) return *existing;
  return engine.AddSystem<InputSystem>(config);
}

}  // namespace engine
