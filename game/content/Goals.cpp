/*
 * Turns contacts and the player's death into latched win and lose flags. The two goals set theirs
 * from physics callbacks and play confetti once, while the failure check polls the player's
 * DieBehavior on each manual update. Nothing here sets a flag back to false.
 */
#include "game/content/Goals.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/framework/GameManager.h"
#include "game/player/DieBehavior.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(OnPlayerGoal)
REGISTER_COMPONENT(BallGoal)
REGISTER_COMPONENT(JudgeIsGameOver)
REGISTER_COMPONENT(GoalSetter)

void OnPlayerGoal::OnCollisionEnter(const engine::Collision& collision) {
  if (isPlayerLanded) return;
  GameManager* gm = GameManager::instance();
  PlayerMain* player = gm ? gm->playerMain.Get() : nullptr;
  // A body that falls onto the goal after a knock-out does not win the level.
  if (player && player->isDead()) return;
  if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
  if (confetti) confetti->Play();
  isPlayerLanded = true;
}

void BallGoal::OnTriggerEnter(engine::Collider& other) {
  if (isGoal || !other.gameObject().CompareTag("Ball")) return;
  isGoal = true;
  if (confetti) confetti->Play();
}

void JudgeIsGameOver::ManualStart() {
  GameManager* gm = GameManager::instance();
  PlayerMain* player = gm ? gm->playerMain.Get() : nullptr;
  // Inactive children are searched too. If nothing is found the reference stays empty, and
  // ManualUpdate repeats the search.
  if (player) _fartDieBehavior = engine::Ref<DieBehavior>(player->GetComponentInChildren<DieBehavior>(true));
}

void JudgeIsGameOver::ManualUpdate() {
  GameManager* gm = GameManager::instance();
  // Containers start their objects before the level's player is registered,
  // so the first frame looks the player up again.
  if (!_fartDieBehavior) ManualStart();
  DieBehavior* die = _fartDieBehavior.Get();
  // The flag is only ever raised, and a death after the level is complete leaves it untouched.
  if (die && die->isDead() && gm && gm->gameState() != GameManager::GameState::Complete) _isFailed = true;
}

}  // namespace game
