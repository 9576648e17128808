#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

class InputProvider;

/// A suction cup on the player's head: while the finger holds the screen the
/// cup sticks to a surface it hits and pins the upper body there until release.
class RubberCup : public engine::Behaviour {
 public:
  float tolerateDistance = 0.1f;
  REFLECT(tolerateDistance)

  // Run-time state.
  std::vector<engine::Vector3> upperRigidbodyPositions;
  std::vector<engine::Quaternion> upperRigidbodyRotations;
  float cupToHeadDistance = -1;

  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  bool isStuck() const { return upperRigidbodyPositions.size() > 2; }
};

}  // namespace game
