#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Options.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PlatformEvents.h"

namespace engine {

struct InputConfig {
  /// Timed input events (see InputScript); empty: none.
  std::filesystem::path scriptPath;
  /// Writes the run's input as a script here when the run ends (replays a
  /// windowed session headless); empty: no recording.
  std::filesystem::path recordPath;
};

/// Frame-start input: turns the window's platform events and the input script into
/// the frame's Input state. Runs after the window's event pump (which has a
/// lower order) and before the UI's event processing.
class InputSystem final : public EngineSystem {
 public:
  static constexpr int kOrder = -900;

  explicit InputSystem(const InputConfig& config);
  ~InputSystem() override;
  const char* systemName() const override { return "Input"; }
  int order() const override { return kOrder; }
  void OnFrameStart() override;
  void OnShutdown() override;

  /// Replaces the script (tests, tools).
  void SetScript(InputScript script) { script_ = std::move(script); }
  const InputScript& script() const { return script_; }

  /// Window points (y down) to screen pixels (y up). By default through
  /// the window's layout (the picture letterboxed in the window); tools that
  /// show the picture elsewhere install their own.
  using WindowMapping = std::function<Vector2(std::uint32_t windowId, Vector2 windowPoint)>;
  static void SetWindowMapping(WindowMapping mapping);
  /// The event as the input state sees it; false for events input ignores.
  static bool Translate(const PlatformEvent& event, InputEvent& out);

 private:
  void WriteRecording();

  InputScript script_;
  Subscription platformEvents_;
  std::filesystem::path recordPath_;
  std::vector<InputScript::Entry> recorded_;
  bool recordingWritten_ = false;
};

void AddInputOptions(OptionList& options, InputConfig& config);
/// Adds the input system to the engine; returns it.
InputSystem& InstallInput(Engine& engine, const InputConfig& config);

}  // namespace engine
