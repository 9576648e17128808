/*
 * Gathers the rigidbodies below a character in Awake, then hands control between the animator and
 * physics by flipping isKinematic on that same list.
 */
#include "game/framework/SetRagdoll.h"

#include "engine/animation/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace game {

REGISTER_COMPONENT(SetRagdoll)

void SetRagdoll::Awake() {
  rigidbodies_.clear();
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>()) {
    body->isKinematic = true;
    rigidbodies_.emplace_back(body);
  }
}

void SetRagdoll::Set() {
  if (animator) animator->SetEnabled(false);
  for (auto& body : rigidbodies_) {
    // A body destroyed since Awake leaves an empty reference, which is skipped.
    if (body) body->isKinematic = false;
  }
}

void SetRagdoll::Reset() {
  if (animator) animator->SetEnabled(true);
  for (auto& body : rigidbodies_) {
    if (body) body->isKinematic = true;
  }
}

}  // namespace game
