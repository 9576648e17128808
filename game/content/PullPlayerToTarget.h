#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace game {

/// An invisible zone that pulls the player's chest toward a point while the player is inside.
class PullPlayerToTarget : public engine::Behaviour, public IManualFixedUpdate {
 public:
  engine::Ref<engine::Transform> target;
  float pullForce = 1000;
  REFLECT(target, pullForce)

  bool startPull = false;

  void ManualFixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
