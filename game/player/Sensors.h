#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace game {

/// A pick-up touched by the player's item sensor.
class Item {
 public:
  virtual ~Item() = default;
  virtual void DoGetItemBehavior() = 0;
};

/// Turns an item pick-up into a flag that stays up until the next frame.
class ItemDetector : public engine::Behaviour {
 public:
  bool isFeverTimeItem() const { return isFeverTimeItem_; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine LowerNextFrame();
  bool isFeverTimeItem_ = false;
};

/// Turns a contact with the ground into a flag that stays up until the next
/// frame, and knows whether its body still touches the ground.
class LandDetector : public engine::Behaviour {
 public:
  bool isLanded() const { return isLanded_; }
  bool isOnGround() const { return groundContacts_ > 0; }
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  engine::Routine LowerNextFrame();
  bool isLanded_ = false;
  int groundContacts_ = 0;
};

}  // namespace game
