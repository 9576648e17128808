#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class DieBehavior;

/// Swims a closed path forever and bites whoever enters its mouth zone, then
/// carries the victim in its jaw. Biting the player loses the level.
class Shark : public engine::Behaviour, public GameOverFlag, public IManualFixedUpdate, public IManualStart {
 public:
  engine::Ref<engine::Transform> pathParent;
  engine::Ref<engine::Transform> sharkTransform;
  engine::Ref<engine::Transform> sharkJawTransform;
  float loopDurasion = 3;
  float startDelay = 0;
  engine::Ref<engine::ParticleSystem> biteParticle;
  REFLECT(pathParent, sharkTransform, sharkJawTransform, loopDurasion, startDelay, biteParticle)

  // Run-time state.
  bool isBitedPlayer = false;
  engine::Ref<engine::Transform> targetTransform;

  void ManualStart() override;
  void ManualFixedUpdate() override;
  bool isFailed() const override { return isBitedPlayer; }
  void OnTriggerEnter(engine::Collider& other) override;

  /// The waypoints of the lap, as collected at start.
  const std::vector<engine::Vector3>& path() const { return path_; }

 private:
  std::vector<engine::Vector3> path_;
  engine::TweenHandle swim_;
};

}  // namespace game
