/*
 * Steps a runner toward a wired target or the player's spine, either by setting a rigidbody's
 * velocity or by moving the transform. Each step passes the shared wait and the two optional death
 * checks before a goal is chosen.
 */
#include "game/content/RunToTarget.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/content/NPCDieBehavior.h"
#include "game/content/RunAndKissPlayer.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(RunToTarget)

void RunToTarget::Move() {
  engine::Transform& t = transform();
  if (levelobjects::HoldWhileWaiting(isWaitPlayer, startRunDistance, t.position())) return;
  if (auto* die = _fartDieBehavior.Get(); die && die->myState() == FartDieBehavior::CharacterState::Dead) return;
  if (auto* npc = _npcDieBehavior.Get(); npc && npc->isDead()) return;
  engine::Vector3 goal;
  if (auto* to = target.Get()) {
    goal = to->position();
  } else {
    PlayerMain* player = LevelServices::Player();
    if (!player || !player->spineRigidbody) return;
    goal = player->spineRigidbody->position();
  }
  engine::Vector3 offset = goal - t.position();
  // With keepDistance at 1, a goal 0.8 away ends the step here, before any new movement or turn.
  if (glm::length(offset) < keepDistance) return;
  engine::Vector3 d = levelobjects::NormalizedOrZero(offset);
  if (isMoveVelocity) {
    if (auto* body = _rigidbody.Get()) body->SetVelocity(d * runSpeed);
  } else {
    t.SetPosition(t.position() + d * (runSpeed * engine::Time::deltaTime()));
  }
  // A zero direction, possible when keepDistance is 0 and the goal is reached, can't define a
  // facing, so the old one stays.
  if (glm::dot(d, d) > 1e-6f) t.SetForward(d);
}

}  // namespace game
