#include "game/content/BlowAwayCollisionDetector.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(BlowAwayCollisionDetector)

void BlowAwayCollisionDetector::OnCollisionEnter(const engine::Collision& collision) {
  if (type != collisionType::Collision) return;
  if (engine::GameObject* other = collision.gameObject.Get()) Hit(*other);
}

void BlowAwayCollisionDetector::OnTriggerEnter(engine::Collider& other) {
  if (type == collisionType::Trigger) Hit(other.gameObject());
}

void BlowAwayCollisionDetector::OnParticleCollision(engine::GameObject& other) {
  if (type == collisionType::Particle) Hit(other);
}

void BlowAwayCollisionDetector::Hit(engine::GameObject& other) {
  engine::Transform* owner = parentTransform.Get();
  // The owner's own body parts are not hit either: its blast must not knock it out.
  if (owner && (&other.transform() == owner || other.transform().IsChildOf(*owner))) return;
  // Characters answer for their body parts, so the interactable may sit above the part hit.
  FartInteractable* target = other.GetComponentInParent<FartInteractable>(true);
  if (!target || target->isInteracted()) return;
  if (owner && target->parentTransform() == owner) return;
  if (engine::Transform* source = transform().parent()) target->DoFartBehavior(source->position());
  if (!_particleSystem.empty() && (!isFart || other.CompareTag("BlowAwayMob"))) {
    auto made = engine::Instantiate(scene(), _particleSystem.path, &gameObject());
    if (made.root) {
      made.root->transform().SetPosition(other.transform().position() + revisePositionAmount);
      made.root->SetActive(true);
    }
  }
}

}  // namespace game
