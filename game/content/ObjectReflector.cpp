/*
 * Pushes the player away from a touched surface for a set time. OnCollisionEnter picks the
 * direction and raises isReflecting, ManualFixedUpdate applies the force and ends the push, and
 * ManualLateUpdate turns the upper bodies to match.
 */
#include "game/content/ObjectReflector.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(ObjectReflector)

void ObjectReflector::OnCollisionEnter(const engine::Collision& collision) {
  // One touch after every push is swallowed: a body still sliding off the
  // surface would otherwise start the next push at once.
  if (isDelay) {
    // This comes before the tag test, so a touch by any object uses up the swallowed one.
    isDelay = false;
    return;
  }
  if (isReflecting) return;
  engine::GameObject* other = collision.gameObject.Get();
  if (!collisionTargetTag.empty() && (!other || !other->CompareTag(collisionTargetTag))) return;
  PlayerMain* player = LevelServices::Player();
  // Without a spine body there is nothing to push, and leaving here keeps both flags down for the
  // next touch.
  if (!player || !player->spineRigidbody) return;
  isDelay = true;
  isReflecting = true;
  // With no contact points the other object's position stands in, or this object's own if there is
  // no other.
  engine::Vector3 contact = collision.contacts.empty() ? (other ? other->transform().position() : transform().position())
                                                       : collision.contacts.front().point;
  reflectDirection = levelobjects::NormalizedOrZero(player->spineRigidbody->position() - contact);
  if (reverseReflect) reflectDirection = -reflectDirection;
  // A knocked-out or finished player stays so; only a farting one is calmed.
  auto state = player->playerState();
  if (state != PlayerMain::PlayerState::Idle && state != PlayerMain::PlayerState::Dead &&
      state != PlayerMain::PlayerState::Clear) {
    player->ForceChangeState(PlayerMain::PlayerState::Idle);
  }
}

void ObjectReflector::ManualFixedUpdate() {
  if (!isReflecting) return;
  // The test precedes the count. With a duration of 0.5 and steps of 0.25, two steps push and the
  // third ends it. Each step adds a full impulse, so the total grows with the number of steps.
  if (reflectCounter >= reflectDuration) {
    isReflecting = false;
    reflectCounter = 0;
    return;
  }
  reflectCounter += engine::Time::deltaTime();
  PlayerMain* player = LevelServices::Player();
  if (player && player->spineRigidbody) {
    player->spineRigidbody->AddForce(reflectDirection * reflectForce, engine::ForceMode::Impulse);
  }
}

void ObjectReflector::ManualLateUpdate() {
  if (!isReflecting) return;
  PlayerMain* player = LevelServices::Player();
  // A zero direction, from a spine exactly at the contact point, gives no axis to turn to.
  if (!player || reflectDirection == engine::Vector3(0.0f)) return;
  for (auto& body : player->UpperRigidbodies()) {
    if (auto* b = body.Get()) b->transform().SetRight(-reflectDirection);
  }
}

}  // namespace game
