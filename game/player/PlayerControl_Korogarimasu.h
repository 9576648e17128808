#pragma once
#include "game/player/PlayerControlBase.h"

namespace game {

/// Press and hold to roll: pushes along the head's axes while a fart runs and
/// spins from press to release.
class PlayerControl_Korogarimasu : public BallControlBase {
 public:
  float addXDirectionForce = 1;
  float addYDirectionForce = 10;
  REFLECT_DERIVED(BallControlBase, addXDirectionForce, addYDirectionForce)

  void Reset() override;
  bool JudgeIsAbleToFart() override;
  void FartBehavior(const PlayerParameter& p) override;
  void LandBehavior(const PlayerParameter& p) override;
  void ManualUpdate() override;
  void ManualFixedUpdate() override;
  /// The push for a head whose right axis is (a, b): exposed for its arithmetic.
  engine::Vector3 RollForce(float a, float b, const PlayerParameter& p) const;
  int startFartDirectionX() const { return startFartDirectionX_; }

 private:
  bool isLanded_ = true;
  int startFartDirectionX_ = 1;
};

}  // namespace game
