/*
 * Makes a character take one victim at a time, turn toward it and switch its weapon collider on
 * for part of each animation loop. The trigger handlers choose and drop the victim and ask the
 * character's FartDieBehavior to change state; TurnAndAttack then acts only while that state is
 * AttackingPlayer. ManualStart has to run first, because it finds the FartDieBehavior whose state
 * and animator the other methods use.
 */
#include "game/content/EnemyAttack.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(EnemyAttack)

using State = FartDieBehavior::CharacterState;

namespace {
// Compares transforms, so a collider counts only if it sits on the same object as the spine's
// body; the player's other parts do not match.
bool IsPlayerSpine(engine::Collider& c, PlayerMain* player) {
  if (!player || !player->spineRigidbody) return false;
  engine::Rigidbody* spine = player->spineRigidbody.Get();
  return &c.transform() == &spine->transform();
}
}  // namespace

void EnemyAttack::SetWeapon(bool on) {
  if (auto* w = weaponCollider.Get()) w->SetEnabled(on);
}

bool EnemyAttack::IsDead() const {
  FartDieBehavior* own = _fartDieBehavior.Get();
  return own && own->myState() == State::Dead;
}

void EnemyAttack::ManualStart() {
  _fartDieBehavior = GetComponent<FartDieBehavior>();
  SetWeapon(false);
}

void EnemyAttack::ManualUpdate() {
  if (delayCounter < startDelay) {
    delayCounter += engine::Time::deltaTime();
    return;
  }
  if (!IsDead()) {
    TurnAndAttack();
  } else {
    SetWeapon(false);
  }
}

void EnemyAttack::TurnAndAttack() {
  FartDieBehavior* own = _fartDieBehavior.Get();
  engine::Transform* aim = targetTransform.Get();
  if (!own || own->myState() != State::AttackingPlayer || !aim) return;
  engine::Transform& t = transform();
  engine::Vector3 to = aim->position() - t.position();
  // A target at the character's own position gives no direction to turn to.
  if (glm::dot(to, to) > 1e-10f) {
    engine::Quaternion q = engine::Math::FromToRotation(t.forward(), to) * t.rotation();
    // Covers only a fraction of the remaining turn: at 60 frames a second and a speed of 5 that is
    // 5/60, about 0.083, so the turn slows down as it nears the target.
    t.SetRotation(engine::Math::Lerp(t.rotation(), q, engine::Time::deltaTime() * lookRotateSpeed));
  }
  if (!weaponCollider) return;
  float played = own->animatorStateInfo().normalizedTime;
  // The whole part of the time counts finished loops. With the default limits, 3.15 gives phase
  // 0.15 and switches the weapon on, and 3.25 gives 0.25 and switches it off.
  float phase = played - std::floor(played);
  // The later limit is tested first, since a phase beyond it is beyond the earlier one too.
  if (phase > unSetWeaponColliderTime) {
    SetWeapon(false);
  } else if (phase > setWeaponColliderTime) {
    SetWeapon(true);
  }
}

void EnemyAttack::OnTriggerEnter(engine::Collider& other) {
  // A living target is kept whoever else comes in; only a dead or vanished one is replaced.
  if (DieBehavior* current = target.Get(); current && !current->isDead()) return;
  PlayerMain* player = LevelServices::Player();
  DieBehavior* victim = nullptr;
  engine::Transform* aim = nullptr;
  if (IsPlayerSpine(other, player)) {
    victim = player;
    aim = &player->spineRigidbody->transform();
  } else {
    victim = levelobjects::FindDieBehavior(other.gameObject());
    aim = &other.transform();
  }
  if (!victim) return;
  target = victim;
  targetTransform = aim;
  if (FartDieBehavior* own = _fartDieBehavior.Get()) {
    own->ChangeState(State::AttackingPlayer);
    LevelServices::SetAnimation(own->animator(), attackAnimationName);
  }
  defaultRotation = transform().eulerAngles();
  SetWeapon(false);
}

void EnemyAttack::OnTriggerExit(engine::Collider& other) {
  if (IsDead()) return;
  PlayerMain* player = LevelServices::Player();
  DieBehavior* current = target.Get();
  DieBehavior* leaving = levelobjects::FindDieBehavior(other.gameObject());
  if (current && (current == static_cast<DieBehavior*>(player) || leaving == current)) {
    target = nullptr;
    targetTransform = nullptr;
  } else if (current) {
    return;
  }
  if (!IsPlayerSpine(other, player)) return;
  if (FartDieBehavior* own = _fartDieBehavior.Get()) {
    own->ChangeState(State::Idle);
    LevelServices::SetAnimation(own->animator(), own->AnimationName());
  }
  SetWeapon(false);
  transform().SetEulerAngles(defaultRotation);
}

}  // namespace game
