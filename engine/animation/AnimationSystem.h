#pragma once
#include "engine/core/Engine.h"

namespace engine {

/// Advances every enabled Animator: Normal and UnscaledTime ones after the
/// components' Update (so LateUpdate sees this frame's pose), AnimatePhysics
/// ones in each physics step before the simulation.
class AnimationSystem : public EngineSystem {
 public:
  const char* systemName() const override { return "animation"; }
  void OnFixedUpdate() override;
  void OnUpdate() override;
};

/// Adds the AnimationSystem to the engine unless it has one; returns it.
AnimationSystem& InstallAnimation(Engine& engine);

}  // namespace engine
