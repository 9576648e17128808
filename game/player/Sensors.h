#pragma once
#include <vector>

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
  /// A ground that was switched off, disabled or destroyed no longer counts,
  /// whether or not its parting reached this sensor.
  bool isOnGround() const;
  /// Where the last landing touched the ground.
  engine::Vector3 landingPoint() const { return landingPoint_; }
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDisable() override;

 private:
  engine::Routine LowerNextFrame();
  bool isLanded_ = false;
  engine::Vector3 landingPoint_{0.0f};
  /// One entry per touching ground collider, as the contacts began.
  std::vector<engine::Ref<engine::Collider>> grounds_;
};

}  // namespace game
