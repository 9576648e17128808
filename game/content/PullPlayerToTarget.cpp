/*
 * Trigger callbacks keep a flag for the player's presence, and each physics step turns that flag
 * into a force on one upper-body rigidbody toward the target.
 */
#include "game/content/PullPlayerToTarget.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(PullPlayerToTarget)

void PullPlayerToTarget::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().CompareTag("Player")) startPull = true;
}

void PullPlayerToTarget::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().CompareTag("Player")) startPull = false;
}

void PullPlayerToTarget::ManualFixedUpdate() {
  if (!startPull || !target) return;
  PlayerMain* player = LevelServices::Player();
  const auto* upper = player ? &player->UpperRigidbodies() : nullptr;
  // Index 2 is read only when the list holds at least three bodies.
  engine::Rigidbody* chest = upper && upper->size() > 2 ? (*upper)[2].Get() : nullptr;
  if (!chest) return;
  // Normalising drops the distance: with pullForce at 1000 the push is the same from 1 unit away
  // as from 10.
  engine::Vector3 d = levelobjects::NormalizedOrZero(target->position() - chest->position());
  chest->AddForce(d * pullForce, engine::ForceMode::Force);
}

}  // namespace game
