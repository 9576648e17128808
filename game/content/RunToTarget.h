#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Rigidbody;
}

namespace game {

class FartDieBehavior;
class NPCDieBehavior;

/// Runs toward a target (by default the player's spine) and stops at a set distance.
class RunToTarget : public engine::Behaviour, public IManualUpdate, public IManualFixedUpdate {
 public:
  float runSpeed = 3;
  float keepDistance = 1;
  engine::Ref<engine::Transform> target;
  engine::Ref<FartDieBehavior> _fartDieBehavior;
  engine::Ref<NPCDieBehavior> _npcDieBehavior;
  bool isMoveVelocity = false;
  engine::Ref<engine::Rigidbody> _rigidbody;
  bool isWaitPlayer = false;
  float startRunDistance = -1;
  REFLECT(runSpeed, keepDistance, target, _fartDieBehavior, _npcDieBehavior, isMoveVelocity, _rigidbody, isWaitPlayer,
          startRunDistance)

  /// One step toward the goal by the current frame or physics-step time.
  void Move();
  void ManualUpdate() override { Move(); }
  void ManualFixedUpdate() override { Move(); }
};

}  // namespace game
