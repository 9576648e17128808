/*
 * Leads three kinds of physics event into Hit, with the type field letting just one kind through.
 * Hit either pushes the player's spine or finds the DieBehavior of whatever was touched and knocks
 * it out. Knocking out the player also sets the flag that isFailed returns.
 */
#include "game/content/BlowOffPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/BlowOffObject.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(BlowOffPlayer)

void BlowOffPlayer::ManualStart() {
  if (auto* hit = hitParticle.Get()) hit->gameObject().SetActive(false);
}

void BlowOffPlayer::OnCollisionEnter(const engine::Collision& collision) {
  if (type != collisionType::Collision) return;
  if (engine::GameObject* other = collision.gameObject.Get()) Hit(*other);
}

void BlowOffPlayer::OnTriggerEnter(engine::Collider& other) {
  if (type == collisionType::Trigger) Hit(other.gameObject());
}

void BlowOffPlayer::OnParticleCollision(engine::GameObject& other) {
  if (type == collisionType::Particle) Hit(other);
}

void BlowOffPlayer::Hit(engine::GameObject& other) {
  // A prop that has been blown away stops being a hazard.
  if (auto* prop = _blowOffObject.Get(); prop && prop->isInteracted()) return;
  // A finished level is not lost afterwards.
  if (!LevelServices::IsPlaying()) return;
  PlayerMain* player = LevelServices::Player();
  // Once the player is out, nobody else is knocked out either.
  if (player && player->isDead()) return;

  engine::Vector3 d = fixedBlowDirection;
  // A direction of nearly zero length counts as not set, and the blow then points from this object
  // to the one touched. A set direction is used as it is, so its length scales the blow.
  if (glm::dot(fixedBlowDirection, fixedBlowDirection) < 9.9999994e-11f) {
    d = levelobjects::NormalizedOrZero(other.transform().position() - transform().position());
  }
  const bool isPlayer = other.CompareTag("Player");
  // Push-only mode spares just the player; others go on to the knock-out below.
  if (!isKillPlayer && isPlayer) {
    if (player && player->spineRigidbody) player->spineRigidbody->AddForce(d * blowForce, engine::ForceMode::Impulse);
    return;
  }
  DieBehavior* victim = levelobjects::FindDieBehavior(other);
  if (!victim || victim->isDead()) return;
  auto* victimObject = dynamic_cast<engine::Object*>(victim);
  engine::Log::Info("BlowOffPlayer: " + (victimObject ? victimObject->DescribeForLog() : other.name()));
  if (auto* c = _collider.Get()) c->SetEnabled(false);
  victim->Die(d, blowForce, playerDeadColor, hitParticle.Get());
  if (isPlayer) isKilledPlayer = true;
  if (!isDisableWhenHit) return;
  // An empty tag list means that any victim switches the hazard off.
  if (targetTags.empty()) {
    gameObject().SetActive(false);
    return;
  }
  for (const std::string& tag : targetTags) {
    if (other.CompareTag(tag)) {
      engine::Log::Info("Hit " + tag);
      gameObject().SetActive(false);
      return;
    }
  }
}

}  // namespace game
