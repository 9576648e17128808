#pragma once
#include "game/player/PlayerControlBase.h"

namespace game {

/// Hold and drag: every physics step of a fart pushes toward the pointer.
class PlayerControl19a : public PlayerControlBase {
 public:
  engine::ForceMode forceMode = engine::ForceMode::Force;
  REFLECT(forceMode)

  bool drawLine() const override { return true; }
  void Reset() override { ExtrapolatedSetUp(); }
  bool JudgeIsAbleToFart() override;
  void FartBehavior(const PlayerParameter& p) override;
  const engine::Vector3& headRotateDirection() const { return headRotateDirection_; }

 private:
  engine::Vector3 headRotateDirection_{0, 0, 0};
};

}  // namespace game
