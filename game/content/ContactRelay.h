#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

/// On a body part of a character: hands the part's contact and trigger
/// messages on to the character's object, whose behaviours react to touches
/// of the whole body (an active ragdoll's root has no body of its own).
class ContactRelay : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> target;
  REFLECT(target)

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
