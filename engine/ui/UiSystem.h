#pragma once
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

/// Frame start, after input: the current event system turns the frame's
/// input into UI events, so button listeners run before the game's Update.
class UiEventSystemUpdater final : public EngineSystem {
 public:
  static constexpr int kOrder = InputSystem::kOrder + 50;
  const char* systemName() const override { return "UI events"; }
  int order() const override { return kOrder; }
  void OnFrameStart() override;
};

/// Render, before the renderer: lays out every active canvas and submits its
/// graphics to the UI draw list in draw order (root canvases by sorting
/// order, then hierarchy; within a canvas, hierarchy order). The UI's quads
/// are the whole of the draw list; it is refilled every frame.
class UiRenderSystem final : public EngineSystem {
 public:
  static constexpr int kOrder = -10000;
  const char* systemName() const override { return "UI"; }
  int order() const override { return kOrder; }
  void OnRender() override;
  void OnShutdown() override;

  /// The submission of one frame, for tools and tests that draw without the engine loop.
  static void Submit();
};

/// Adds the UI's two systems (event processing and drawing) to the engine.
void InstallUi(Engine& engine);

}  // namespace engine
