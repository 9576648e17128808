#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Rigidbody;
}

namespace game {

/// Drops a copy of a template body at its fire point when it starts and then
/// at a fixed interval; the copies move by their own components.
class Cannon : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> cannonBall;
  engine::Ref<engine::Transform> firePoint;
  float fireSpeed = 10;
  float fireInterval = 1;
  REFLECT(cannonBall, firePoint, fireSpeed, fireInterval)

  float fireIntervalCounter = 0;

  void Start() override;
  void Update() override;
  /// The copy made, or null.
  engine::GameObject* Fire();
  int firedCount() const { return fired_; }

 private:
  int fired_ = 0;
};

/// A body that moves at a constant velocity, as a cannon ball does.
class SimpleMoveRigidObject : public engine::Behaviour {
 public:
  engine::Vector3 moveDirection{1, 0, 0};
  float moveSpeed = 1;
  engine::Ref<engine::Rigidbody> rigidbody;
  REFLECT(moveDirection, moveSpeed, rigidbody)

  void FixedUpdate() override;
};

}  // namespace game
