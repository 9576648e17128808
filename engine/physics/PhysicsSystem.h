#pragma once
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class PhysicsWorld;

/// The rigid-body simulation as a frame-loop service. Each physics step
/// (OnSimulate) picks up changed transforms and settings, advances the world
/// by exactly one step of the given length, writes the poses back and then
/// delivers collision and trigger messages. Add it with
/// engine.AddSystem<engine::PhysicsSystem>(); components added before it are
/// picked up when it is created.
class PhysicsSystem final : public EngineSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  const char* systemName() const override { return "Physics"; }
  void OnSimulate(float step) override;
  /// Shows interpolated or extrapolated poses of the bodies that ask for them.
  void OnUpdate() override;
  void OnShutdown() override;

  /// What the world holds now (for diagnostics and tests).
  int bodyCount() const;
  int staticColliderCount() const;
  int constraintCount() const;
  long long stepCount() const;

  PhysicsWorld& world() { return *world_; }

 private:
  std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace engine
