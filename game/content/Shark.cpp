/*
 * Sends a body round a looping waypoint path and lets its trigger seize living victims.
 * ManualStart copies the waypoints and starts the tween, which then moves the body without further
 * calls. OnTriggerEnter stores what to hold in targetTransform, and ManualFixedUpdate keeps that
 * transform at the jaw.
 */
#include "game/content/Shark.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/LevelServices.h"
#include "game/player/DieBehavior.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(Shark)

void Shark::ManualStart() {
  path_.clear();
  engine::Transform* parent = pathParent.Get();
  if (!parent) return;
  // The parent itself is the first waypoint.
  path_.push_back(parent->position());
  for (engine::Transform* t : parent->GetComponentsInChildren<engine::Transform>()) {
    // The search can return the parent too, which is already in the path.
    if (t != parent) path_.push_back(t->position());
  }
  // The positions have been copied by now, so the waypoint objects can be switched off.
  parent->gameObject().SetActive(false);
  engine::Transform* body = sharkTransform.Get();
  if (!body || path_.size() < 2) return;
  body->SetPosition(path_.front());
  // The path tween starts where the body is, so the first point is not repeated.
  std::vector<engine::Vector3> lap(path_.begin() + 1, path_.end());
  // With waypoints A, B and C the body starts at A, the tween gets B and C, and the closing leg
  // leads back to A. Linear easing keeps the speed from dipping where one lap meets the next.
  swim_ = engine::Tween::Path(*body, lap, loopDurasion, engine::PathType::Linear)
              .SetClosed(true)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Restart)
              .SetDelay(startDelay)
              .SetLookAt(0.1f);
}

void Shark::ManualFixedUpdate() {
  engine::Transform* held = targetTransform.Get();
  if (held && sharkJawTransform) held->SetPosition(sharkJawTransform->position());
}

void Shark::OnTriggerEnter(engine::Collider& other) {
  if (!LevelServices::IsPlaying()) return;
  PlayerMain* player = LevelServices::Player();
  if (player && player->isDead()) return;
  // The collider already in the jaw is ignored when it enters the trigger again.
  if (targetTransform.Get() == &other.transform()) return;
  DieBehavior* victim = nullptr;
  engine::Transform* held = nullptr;
  bool isPlayer = other.gameObject().CompareTag("Player");
  if (isPlayer) {
    if (!player || !player->spineRigidbody) return;
    victim = player;
    // Whichever Player-tagged part was touched, the jaw holds the spine.
    held = &player->spineRigidbody->transform();
  } else {
    victim = other.gameObject().GetComponentInParent<DieBehavior>(true);
    held = &other.transform();
  }
  if (!victim || victim->isDead()) return;
  // Set only after the dead check, so a victim that was already dead can't raise the failure flag.
  if (isPlayer) isBitedPlayer = true;
  // There is one slot, so a new victim takes the place of the one carried before.
  targetTransform = held;
  engine::Vector3 d = levelobjects::NormalizedOrZero(other.transform().position() - transform().position());
  engine::ParticleSystem* bite = biteParticle.Get();
  if (bite) bite->gameObject().SetActive(false);
  victim->Die(d, 0, engine::Color{0.5f, 0.5f, 0.5f, 1}, bite);
}

}  // namespace game
