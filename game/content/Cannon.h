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
  /// The cannon fires without end: a ball goes after this many seconds, or
  /// once it has stood blocked (against a pillar) for `blockedLifetime`, or
  /// once something switched it off, so that balls never pile up.
  float ballLifetime = 10;
  float blockedLifetime = 1.0f;
  REFLECT(cannonBall, firePoint, fireSpeed, fireInterval, ballLifetime, blockedLifetime)

  float fireIntervalCounter = 0;

  void Start() override;
  void Update() override;
  /// The copy made, or null.
  engine::GameObject* Fire();
  int firedCount() const { return fired_; }
  /// The fired balls not yet removed.
  int liveBallCount() const { return static_cast<int>(balls_.size()); }

 private:
  struct Ball {
    engine::Ref<engine::GameObject> ball;
    float speed = 0;  // of its own motion; 0: it has none, and is never taken for blocked
    engine::Vector3 last{0.0f};
    float age = 0, blocked = 0;
  };
  void RemoveSpentBalls();

  int fired_ = 0;
  std::vector<Ball> balls_;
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
