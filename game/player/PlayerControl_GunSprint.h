#pragma once
#include "game/player/PlayerControlBase.h"

namespace game {

/// Tap to dash: every physics step of a fart pushes straight left or right, with a spin.
class PlayerControl_GunSprint : public BallControlBase {
 public:
  float addTorqueForceDuration = 0.3f;
  bool isStopOnMouseUp = false;
  REFLECT_DERIVED(BallControlBase, addTorqueForceDuration, isStopOnMouseUp)

  void Reset() override;
  bool JudgeIsAbleToFart() override;
  void FartBehavior(const PlayerParameter& p) override;
  void LandBehavior(const PlayerParameter& p) override;
  void ManualUpdate() override;
  void ManualFixedUpdate() override;
  const engine::Vector3& fartDirection() const { return fartDirection_; }
  bool isLanded() const { return isLanded_; }

 private:
  bool isLanded_ = true;
  engine::Vector3 fartDirection_{1, 0, 0};
};

}  // namespace game
