#pragma once
#include "engine/core/Reflection.h"
#include "kit/cpi/sample/Level.h"

namespace CpiSample {

/// The sample's own little game on top of Level: a ball rolls down the
/// level's ramps into a goal; holding the pointer on the left or right half
/// of the screen pushes it that way. A ball that falls off the level loses it.
class SampleLevel : public Level {
 public:
  /// Horizontal force while the pointer is held, newtons.
  float pushForce = 12;
  /// Below this height the ball is lost.
  float failHeight = -12;
  REFLECT(pushForce, failHeight)

  void ManualFixedUpdate(float deltaTime, bool pointerDown, engine::Vector2 pointer) override;
  void ManualUpdate(float deltaTime) override;
  /// Called by the level's goal when the ball arrives.
  void ReachGoal() { ForceClear(); }
};

/// A trigger volume that clears its level when the level's player enters it.
class GoalZone : public engine::Behaviour {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace CpiSample
