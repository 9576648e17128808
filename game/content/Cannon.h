#pragma once
#include <vector>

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
  /// Seconds a fired copy lives; 0 keeps it for good. Balls that meet a wall
  /// would otherwise stack into a bar that grows back along their way.
  float ballLifetime = 0;
  REFLECT(cannonBall, firePoint, fireSpeed, fireInterval, ballLifetime)

  float fireIntervalCounter = 0;

  void Start() override;
  void Update() override;
  /// The copy made, or null.
  engine::GameObject* Fire();
  int firedCount() const { return fired_; }

 private:
  struct Fired {
    engine::Ref<engine::GameObject> ball;
    float age;
  };
  void RetireOldBalls();

  int fired_ = 0;
  std::vector<Fired> live_;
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
