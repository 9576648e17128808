/*
 * Drives a runner toward the player's spine until a collision gives it a head to hold. The
 * collision handler picks the victim, stores its head transform in targetHeadTransform and calls
 * Die on it. Setting that reference switches modes: ManualUpdate stops running and
 * ManualFixedUpdate starts moving the held head to the runner's own. ManualStart has to come
 * first, because it finds the head rigidbody and the die behaviour the other methods use.
 */
#include "game/content/RunAndKissPlayer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/content/NPCDieBehavior.h"
#include "game/player/PlayerMain.h"
#include "game/sound/SoundPlayer.h"

namespace game {

REGISTER_COMPONENT(RunAndKissPlayer)

namespace levelobjects {
// The caller's flag is changed through the reference, and once it is cleared later calls return at
// the first check, so a player who moves away again does not stop the runner. With
// startRunDistance at 10, a player 12 away holds the runner, while one 9 away passes on to the
// state check. A missing player also keeps it waiting.
bool HoldWhileWaiting(bool& isWaitPlayer, float startRunDistance, const engine::Vector3& self) {
  if (!isWaitPlayer) return false;
  PlayerMain* player = LevelServices::Player();
  if (!player) return true;
  if (startRunDistance > 0 && player->spineRigidbody &&
      glm::distance(player->spineRigidbody->position(), self) > startRunDistance) {
    return true;
  }
  if (player->playerState() == PlayerMain::PlayerState::Wait) return true;
  isWaitPlayer = false;
  return false;
}
}  // namespace levelobjects

// A runner without a FartDieBehavior counts as alive.
bool RunAndKissPlayer::IsDead() const {
  FartDieBehavior* own = _fartDieBehavior.Get();
  return own && own->myState() == FartDieBehavior::CharacterState::Dead;
}

void RunAndKissPlayer::ManualStart() {
  _fartDieBehavior = GetComponent<FartDieBehavior>();
  if (!_fartDieBehavior) _fartDieBehavior = GetComponentInChildren<FartDieBehavior>(true);
  FartDieBehavior* own = _fartDieBehavior.Get();
  headRigid = levelobjects::BoneRigidbody(own ? own->animator() : nullptr, engine::HumanBodyBones::Head, gameObject());
}

void RunAndKissPlayer::ManualUpdate() {
  if (IsDead() || targetHeadTransform) return;
  engine::Transform& t = transform();
  if (levelobjects::HoldWhileWaiting(isWaitPlayer, startRunDistance, t.position())) return;
  PlayerMain* player = LevelServices::Player();
  if (!player || !player->spineRigidbody) return;
  engine::Vector3 spine = player->spineRigidbody->position();
  // The goal takes the runner's own height, so it turns about the vertical and does not tilt or
  // climb toward the spine.
  engine::Vector3 flat(spine.x, t.position().y, spine.z);
  // Directly under or over the spine there is no direction to look in, so the runner keeps its
  // last facing.
  if (glm::distance(flat, t.position()) > 1e-5f) t.LookAt(flat);
  t.SetPosition(t.position() + t.forward() * (runSpeed * engine::Time::deltaTime()));
}

void RunAndKissPlayer::ManualFixedUpdate() {
  engine::Transform* held = targetHeadTransform.Get();
  if (!held || !headRigid) return;
  // Written again each physics step, so the victim's head follows the runner's head as it moves.
  held->SetPosition(headRigid->position());
  engine::Log::Info("KissingPlayer");
}

void RunAndKissPlayer::OnCollisionEnter(const engine::Collision& collision) {
  if (!LevelServices::IsPlaying() || IsDead()) return;
  engine::GameObject* other = collision.gameObject.Get();
  if (!other) return;
  PlayerMain* player = LevelServices::Player();
  DieBehavior* victim = nullptr;
  engine::Rigidbody* body = other->GetComponent<engine::Rigidbody>();
  // A Player-tagged object outside the upper body takes the other branch and does not set
  // isHitPlayer.
  if (player && other->CompareTag("Player") && levelobjects::IsPlayerUpperBody(*player, body)) {
    const auto& upper = player->UpperRigidbodies();
    if (upper.size() > 2 && upper[2]) {
      targetHeadTransform = &upper[2]->transform();
      engine::Log::Info(fmt::format("HitPlayer{}", upper[2]->gameObject().name()));
    }
    isHitPlayer = true;
    victim = player;
  } else {
    victim = levelobjects::FindDieBehavior(*other);
    auto* npc = dynamic_cast<NPCDieBehavior*>(victim);
    // An NPC that is already dead does not become the held head, so the runner isn't stopped by
    // it.
    if (npc && !npc->isDead()) {
      if (auto* head = levelobjects::BoneRigidbody(npc->animator(), engine::HumanBodyBones::Head, npc->gameObject())) {
        targetHeadTransform = &head->transform();
      }
    }
  }
  // Past this point the victim is alive, so the animation, the sound and Die are not repeated on a
  // dead one.
  if (!victim || victim->isDead()) return;
  if (FartDieBehavior* own = _fartDieBehavior.Get()) LevelServices::SetAnimation(own->animator(), kissAnimationName);
  if (auto* sound = kissSound.Get()) sound->Play();
  victim->Die(engine::Vector3(0.0f), 0, engine::Color{0, 0, 0, 1}, nullptr);
}

}  // namespace game
