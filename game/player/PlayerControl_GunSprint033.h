#pragma once
#include "game/player/PlayerControlBase.h"

namespace game {

/// Press to aim in slow motion, release to fire: one push per fart, opposite
/// the spine's right axis.
class PlayerControl_GunSprint033 : public BallControlBase {
 public:
  PlayerControl_GunSprint033() {
    muscleWeight = 1;
    keepPositionDuration = 2;
  }
  float addTorqueForceDuration = 0.3f;
  float slowDownPhysicsVelocityMultiplier = 0.3f;
  float SlowDownPhysicsTorqueMultiplier = 0.1f;
  float yDownMultiplier = 0.5f;
  REFLECT_DERIVED(BallControlBase, addTorqueForceDuration, slowDownPhysicsVelocityMultiplier,
                  SlowDownPhysicsTorqueMultiplier, yDownMultiplier)

  void Reset() override;
  void ManualUpdate() override;
  bool JudgeIsAbleToFart() override;
  void FartBehavior(const PlayerParameter& p) override;
  void LandBehavior(const PlayerParameter& p) override;
  void ManualFixedUpdate() override;
  const engine::Vector3& fartDirection() const { return fartDirection_; }

 private:
  engine::Vector3 fartDirection_{0, 0, 0};
  bool isFarted_ = false;
};

}  // namespace game
