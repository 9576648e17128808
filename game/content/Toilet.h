#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// A toilet cubicle: any ragdoll body touching it swings the door shut, and
/// the goal is reached when the door has closed.
class Toilet : public engine::Behaviour, public GameClearFlag {
 public:
  engine::Ref<engine::Transform> doorTransform;
  float doorCloseTime = 0.5f;
  engine::Ref<engine::ParticleSystem> _particle;
  REFLECT(doorTransform, doorCloseTime, _particle)

  bool isPlayerLanded = false;
  /// The door tween; once set the door has been triggered.
  engine::Sequence sequence;

  bool isCompleted() const override { return isPlayerLanded; }
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool triggered_ = false;
};

}  // namespace game
