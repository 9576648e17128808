/*
 * Keeps a character's Idle, AttackingPlayer or Dead state and carries out its knock-out.
 * ManualStart gathers the bodies and colliders that DoFartBehavior later frees and switches off,
 * so it has to run first. ManualUpdate stores the animator's state, which EnemyAttack reads to
 * time its punches, and ends the optional start delay. DoFartBehavior sets Dead, and only ResetAll
 * leads back from it.
 */
#include "game/content/FartDieBehavior.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/FartCPUMover.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(FartDieBehavior)

void FartDieBehavior::SetKinematic(bool kinematic) {
  for (auto& body : _rigidbodies) {
    if (auto* b = body.Get()) b->isKinematic = kinematic;
  }
}

void FartDieBehavior::ManualStart() {
  if (auto* anim = _animator.Get()) {
    LevelServices::SetAnimation(anim, animationName);
    anim->speed = animationSpeed;
  }
  _rigidbodies.clear();
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) _rigidbodies.emplace_back(body);
  // Bodies and animator are held together, so the character stays still until ManualUpdate
  // releases both.
  if (startAnimationDelayDuration > 0) {
    SetKinematic(true);
    if (auto* anim = _animator.Get()) anim->SetEnabled(false);
  }
  if (auto* shown = objectToEnable.Get()) shown->SetActive(false);
  _colliders.clear();
  // Takes the colliders of this object alone, unlike the bodies above, so a knock-out leaves those
  // on child objects switched on.
  for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) _colliders.emplace_back(c);
}

void FartDieBehavior::ManualUpdate() {
  if (auto* anim = _animator.Get(); anim && anim->hasController()) {
    _animatorStateInfo = anim->GetCurrentAnimatorStateInfo(0);
  }
  if (delayCounter < startAnimationDelayDuration) {
    delayCounter += engine::Time::deltaTime();
    // The counter stops growing once it reaches the delay, so the release happens once; with no
    // delay this block is not entered.
    if (delayCounter >= startAnimationDelayDuration) {
      if (auto* anim = _animator.Get()) anim->SetEnabled(true);
      SetKinematic(false);
    }
  }
}

void FartDieBehavior::DoFartBehavior(engine::Vector3 interactivePosition) {
  if (auto* anim = _animator.Get()) anim->SetEnabled(false);
  // A kinematic body ignores forces, so this must come before the push below.
  SetKinematic(false);
  // A character that is already down is thrown again, but the moment is not
  // celebrated twice.
  if (myState_ != CharacterState::Dead) {
    LevelServices::SlowDownPhysics();
    LevelServices::ShowComboText();
  }
  if (auto* ragdoll = _activeRagdoll.Get()) {
    ragdoll->mappingWeight = 1;
    ragdoll->pinWeight = 0.1f;
    ragdoll->muscleWeight = 0;
  }
  // Points from the blast to the character. With the character at x = 3 and the blast at x = 1, d
  // is (1, 0, 0) and the push goes along -x.
  engine::Vector3 d = levelobjects::NormalizedOrZero(transform().position() - interactivePosition);
  // Toward the cloud's source: the character crumples into the blast.
  if (auto* body = _addForceRigidbody.Get()) body->AddForce(-d * addForceValue, engine::ForceMode::Impulse);
  if (deadMaterial) {
    for (auto& mesh : meshes) {
      if (auto* m = mesh.Get()) m->material().SetColor(deadMaterial->color());
    }
  }
  // Without its sick effect the character must still go down, or every later
  // cloud would celebrate it again.
  if (auto* sick = sickParticle.Get()) {
    sick->Play();
  } else {
    engine::Log::Warning("FartDieBehavior: no sick effect on " + gameObject().name());
  }
  if (auto* mover = fartCPUMover.Get()) mover->SetEnabled(false);
  for (auto& collider : _colliders) {
    if (auto* c = collider.Get()) c->SetEnabled(false);
  }
  // Set only after the check above, which needs the old state to recognise a first knock-out.
  myState_ = CharacterState::Dead;
  if (auto* shown = objectToEnable.Get(); shown && LevelServices::SeVersion() > 3) shown->SetActive(true);
}

void FartDieBehavior::ChangeState(CharacterState state) {
  // EnemyAttack asks for AttackingPlayer without checking for death, so this line keeps a downed
  // character down.
  if (myState_ == CharacterState::Dead) return;
  myState_ = state;
}

void FartDieBehavior::SetInfo(engine::ParticleSystem* sick) {
  if (sick && sick->gameObject().name() == "Sick") sickParticle = sick;
}

void FartDieBehavior::ResetAll() {
  if (auto* anim = _animator.Get()) anim->SetEnabled(true);
  // Written directly, because ChangeState refuses to leave Dead.
  myState_ = CharacterState::Idle;
  if (auto* sick = sickParticle.Get()) sick->Stop();
  if (auto* shown = objectToEnable.Get()) shown->SetActive(false);
}

}  // namespace game
