#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"

namespace CpiSample {

/// The sample's player: a rigid body, and the place where a game built on
/// the sample puts its player logic (the sample's own steps do nothing).
class Player : public engine::Behaviour {
 public:
  /// Its object's rigid body when unset.
  engine::Ref<engine::Rigidbody> rigidbody;
  REFLECT(rigidbody)

  virtual void ManualStart();
  virtual void ManualFixedUpdate(float /*deltaTime*/) {}
  virtual void ManualUpdate(float /*deltaTime*/) {}
};

}  // namespace CpiSample
