#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/LevelPrefab.h"

namespace game {

/// A bouncy surface: a touch pushes the player back the way it came for a
/// while, the whole upper body turned away from the push.
class ObjectReflector : public engine::Behaviour, public ReflectorLike {
 public:
  float reflectForce = 20;
  float reflectDuration = 0.5f;
  bool reverseReflect = false;
  std::string collisionTargetTag;
  REFLECT(reflectForce, reflectDuration, reverseReflect, collisionTargetTag)

  // Run-time state.
  bool isDelay = false;
  bool isReflecting = false;
  float reflectCounter = 0;
  engine::Vector3 reflectDirection{0, 0, 0};

  void OnCollisionEnter(const engine::Collision& collision) override;
  void ManualFixedUpdate() override;
  void ManualLateUpdate() override;
};

}  // namespace game
