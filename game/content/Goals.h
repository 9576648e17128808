#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class DieBehavior;

/// A goal reached when the living player's body lands on it.
class OnPlayerGoal : public engine::Behaviour, public GameClearFlag {
 public:
  engine::Ref<engine::ParticleSystem> confetti;
  bool isPlayerLanded = false;
  REFLECT(confetti, isPlayerLanded)
  bool isCompleted() const override { return isPlayerLanded; }
  void OnCollisionEnter(const engine::Collision& collision) override;
};

/// A goal reached when an object tagged "Ball" enters its trigger volume.
class BallGoal : public engine::Behaviour, public GameClearFlag {
 public:
  engine::Ref<engine::ParticleSystem> confetti;
  bool isGoal = false;
  REFLECT(confetti, isGoal)
  bool isCompleted() const override { return isGoal; }
  void OnTriggerEnter(engine::Collider& other) override;
};

/// A failure when the player's knock-out behaviour reports the player dead
/// before the level is complete.
class JudgeIsGameOver : public engine::Behaviour, public GameOverFlag, public IManualStart, public IManualUpdate {
 public:
  bool isFailed() const override { return _isFailed; }
  void ManualStart() override;
  void ManualUpdate() override;

 private:
  engine::Ref<DieBehavior> _fartDieBehavior;
  bool _isFailed = false;
};

/// A marker some levels carry.
class GoalSetter : public engine::Component {};

}  // namespace game
