#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Collider;
}

namespace game {

class DieBehavior;
class FartDieBehavior;

/// A standing boxer: turns toward whoever enters its reach and punches in a
/// loop; its fist is live only in a short window of each punch.
class EnemyAttack : public engine::Behaviour, public IManualUpdate, public IManualStart {
 public:
  std::string attackAnimationName = "RightHook";
  engine::Ref<engine::Collider> weaponCollider;
  float setWeaponColliderTime = 0.1f;
  float unSetWeaponColliderTime = 0.2f;
  float lookRotateSpeed = 5;
  float startDelay = 0;
  REFLECT(attackAnimationName, weaponCollider, setWeaponColliderTime, unSetWeaponColliderTime, lookRotateSpeed,
          startDelay)

  // Run-time state.
  engine::Ref<FartDieBehavior> _fartDieBehavior;
  engine::Vector3 defaultRotation{0, 0, 0};
  engine::Ref<DieBehavior> target;
  engine::Ref<engine::Transform> targetTransform;
  float delayCounter = 0;

  void ManualStart() override;
  void ManualUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void TurnAndAttack();
  void SetWeapon(bool on);
  bool IsDead() const;
};

}  // namespace game
