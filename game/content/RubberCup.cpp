/*
 * Pins the player's upper bodies to a surface by recording their poses on a collision and writing
 * them back every LateUpdate. Update measures the cup's normal distance to the head, which the
 * collision handler uses as its threshold, and drops the recorded poses on release. The stored
 * positions double as the state: isStuck() is true while more than two are held.
 */
#include "game/content/RubberCup.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(RubberCup)

namespace {
engine::Rigidbody* HeadEnd(PlayerMain* player) {
  if (!player) return nullptr;
  const auto& upper = player->UpperRigidbodies();
  return upper.size() > 2 ? upper[2].Get() : nullptr;
}
}  // namespace

void RubberCup::Update() {
  PlayerMain* player = LevelServices::Player();
  engine::Rigidbody* head = HeadEnd(player);
  // The starting value of -1 marks the distance as not measured. A cup 0.5 from the head with a
  // tolerance of 0.1 gives a threshold of 0.4; a result of 0 or less is measured again on the next
  // Update.
  if (cupToHeadDistance <= 0 && head) {
    cupToHeadDistance = glm::distance(head->position(), transform().position()) - tolerateDistance;
  }
  // Emptying the lists is what ends the hold, since isStuck() then turns false and LateUpdate
  // stops writing poses.
  if (isStuck() && LevelServices::InputType() == InputProvider::InputType::MouseUp) {
    upperRigidbodyPositions.clear();
    upperRigidbodyRotations.clear();
  }
}

void RubberCup::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject.Get();
  // While stuck, further contacts are ignored, so they can't replace the recorded poses.
  if (!other || other->CompareTag("Player") || isStuck()) return;
  if (LevelServices::InputType() != InputProvider::InputType::MouseHold) return;
  PlayerMain* player = LevelServices::Player();
  engine::Rigidbody* head = HeadEnd(player);
  if (!head || collision.contacts.empty()) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  engine::Vector3 c = contact.point;
  engine::Vector3 h = head->position();
  float distance = std::fabs(c.y - h.y);
  if (engine::Collider* col = collision.collider.Get()) {
    engine::Bounds b = col->bounds();
    // Beside the head it is a wall; above or below it, a floor or a ceiling.
    if (h.y > b.min().y && h.y < b.max().y) distance = std::fabs(c.x - h.x);
  }
  // The contact must lie farther from the head than the threshold. With a threshold of 0.4, a
  // floor 0.5 below the head sticks and one 0.3 below does not.
  if (distance <= cupToHeadDistance) return;
  transform().SetPosition(c);
  upperRigidbodyPositions.clear();
  upperRigidbodyRotations.clear();
  for (auto& ref : player->UpperRigidbodies()) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    // Each body is turned so its right axis follows the surface normal before its pose is read, so
    // the recorded rotation already includes the turn.
    body->transform().SetRight(contact.normal);
    upperRigidbodyPositions.push_back(body->transform().position());
    upperRigidbodyRotations.push_back(body->transform().rotation());
  }
}

void RubberCup::LateUpdate() {
  if (!isStuck()) return;
  PlayerMain* player = LevelServices::Player();
  if (!player) return;
  const auto& upper = player->UpperRigidbodies();
  for (std::size_t i = 0; i < upper.size() && i < upperRigidbodyPositions.size(); ++i) {
    if (auto* body = upper[i].Get()) {
      body->transform().SetPositionAndRotation(upperRigidbodyPositions[i], upperRigidbodyRotations[i]);
      // A held body is still: the pushes of the hold would otherwise gather into a
      // speed that shoots the character off when the finger lets go.
      body->SetVelocity(engine::Vector3(0.0f));
      body->SetAngularVelocity(engine::Vector3(0.0f));
    }
  }
}

}  // namespace game
