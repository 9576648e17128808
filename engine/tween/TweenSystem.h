#pragma once
#include "engine/core/Engine.h"

namespace engine {

/// Advances the tweens in their slots of the frame loop: Normal ones after
/// the components' Update, Late ones after LateUpdate, Fixed ones in each
/// physics step before the simulation. On shutdown every tween ends quietly;
/// so do tweens left over from an engine that ran without one, when the
/// system is made (install it before anything makes tweens).
class TweenSystem : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  const char* systemName() const override { return "tweens"; }
  void OnFixedUpdate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnShutdown() override;
};

/// Adds the TweenSystem to the engine unless it has one; returns it.
TweenSystem& InstallTweens(Engine& engine);

}  // namespace engine
