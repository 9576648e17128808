#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace game {

/// A failure object: fires once the player leaves the play field's trigger volume.
class PlayerOutOfFieldDetector : public engine::Behaviour, public GameOverFlag {
 public:
  bool isOut = false;
  REFLECT(isOut)
  bool isFailed() const override { return isOut; }
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
