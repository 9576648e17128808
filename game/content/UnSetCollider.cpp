/*
 * Answers collision or trigger events, whichever kind type selects, by switching the referenced
 * collider off when an object with a listed tag arrives. A collision exit switches it back on only
 * when isResetOnExit is set; a trigger exit does not consult that flag.
 */
#include "game/content/UnSetCollider.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(UnSetCollider)

bool UnSetCollider::IsTarget(const engine::GameObject& other) const {
  // An empty tag list matches nothing, so the collider is then left as it is.
  for (const std::string& tag : targetTag) {
    if (other.CompareTag(tag)) return true;
  }
  return false;
}

void UnSetCollider::Switch(bool on) {
  if (auto* c = collider.Get()) c->SetEnabled(on);
}

void UnSetCollider::OnCollisionEnter(const engine::Collision& collision) {
  if (type != collisionType::Collision) return;
  if (auto* other = collision.gameObject.Get(); other && IsTarget(*other)) Switch(false);
}

void UnSetCollider::OnCollisionExit(const engine::Collision& collision) {
  if (type != collisionType::Collision || !isResetOnExit) return;
  if (auto* other = collision.gameObject.Get(); other && IsTarget(*other)) Switch(true);
}

void UnSetCollider::OnTriggerEnter(engine::Collider& other) {
  if (type == collisionType::Trigger && IsTarget(other.gameObject())) Switch(false);
}

void UnSetCollider::OnTriggerExit(engine::Collider& other) {
  if (type == collisionType::Trigger && IsTarget(other.gameObject())) Switch(true);
}

}  // namespace game
