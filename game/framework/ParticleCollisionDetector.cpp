/*
 * Passes each particle hit reported by the engine on to the struck object's CollitionInteractable,
 * if it has one.
 */
#include "game/framework/ParticleCollisionDetector.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "game/framework/CollitionInteractable.h"

namespace game {

REGISTER_COMPONENT(ParticleCollisionDetector)

void ParticleCollisionDetector::ManualStart() {
  particleSystem_ = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

void ParticleCollisionDetector::OnParticleCollision(engine::GameObject& other) {
  // Interact runs on every reported hit; nothing here filters repeats.
  if (auto* target = other.GetComponent<CollitionInteractable>()) target->Interact();
}

}  // namespace game
