#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace game {

/// Switches a character between its animation (bodies kinematic) and limp physics.
class SetRagdoll : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  REFLECT(animator)
  void Awake() override;
  void Set();
  void Reset();
  const std::vector<engine::Ref<engine::Rigidbody>>& rigidbodies() const { return rigidbodies_; }

 private:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies_;
};

}  // namespace game
