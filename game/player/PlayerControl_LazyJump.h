/*
 * Declares the swipe scheme, which keeps the press point, the push direction and a once-per-fart
 * flag between calls.
 */
#pragma once
#include "game/player/PlayerControlBase.h"

namespace game {

/// Swipe and release: one push per fart, along the swipe.
class PlayerControl_LazyJump : public PlayerControlBase {
 public:
  engine::ForceMode forceMode = engine::ForceMode::Impulse;
  REFLECT(forceMode)

  bool setTrail() const override { return true; }
  void Reset() override { ExtrapolatedSetUp(); }
  void ManualUpdate() override;
  bool JudgeIsAbleToFart() override;
  void FartBehavior(const PlayerParameter& p) override;
  const engine::Vector3& headRotateDirection() const { return headRotateDirection_; }

 private:
  engine::Vector3 firstInput_{0, 0, 0};
  // Zero when press and release fall on the same point.
  engine::Vector3 headRotateDirection_{0, 0, 0};
  // Cleared on each release and set by the first push.
  bool isFarted_ = false;
};

}  // namespace game
