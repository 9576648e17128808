/*
 * Plays a looping-style role until Die is called, then hands the character over to physics.
 * ManualStart collects the rigid bodies and sets the animation; Die stops the animator, loosens
 * the ragdoll, frees those bodies and kicks the head.
 */
#include "game/content/NPCDieBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(NPCDieBehavior)

void NPCDieBehavior::ManualStart() {
  // Cleared first so that a repeated start does not list the bodies twice. Die relies on this list
  // to free them.
  _rigidbodies.clear();
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) _rigidbodies.emplace_back(body);
  if (auto* anim = _animator.Get()) {
    LevelServices::SetAnimation(anim, animationName);
    anim->speed = animationSpeed;
  }
}

void NPCDieBehavior::Die(engine::Vector3 blowDirection, float blowForce, engine::Color blowColor,
                         engine::ParticleSystem* blowParticle) {
  using engine::HumanBodyBones;
  engine::Rigidbody* head = levelobjects::BoneRigidbody(_animator.Get(), HumanBodyBones::Head, gameObject());
  engine::Rigidbody* hips = levelobjects::BoneRigidbody(_animator.Get(), HumanBodyBones::Hips, gameObject());
  // The animator has to stop, or it would go on writing the pose over the physics.
  if (auto* anim = _animator.Get()) anim->SetEnabled(false);
  if (auto* ragdoll = _activeRagdoll.Get()) {
    ragdoll->pinWeight = 0;
    ragdoll->muscleWeight = 0.1f;
  }
  for (auto& body : _rigidbodies) {
    // Kinematic bodies ignore forces, so this must come before the impulse on the head.
    if (auto* b = body.Get()) b->isKinematic = false;
  }
  if (blowParticle) {
    // Parented to the hips, the zero local position below puts the effect on the body and lets it
    // travel along. Without hips it moves to the origin of its present parent. It is activated
    // only once placed.
    if (hips) blowParticle->transform().SetParent(&hips->transform(), true);
    blowParticle->transform().SetLocalPosition(engine::Vector3(0.0f));
    blowParticle->gameObject().SetActive(true);
  }
  if (auto* mesh = _meshRenderer.Get()) mesh->material().SetColor(blowColor);
  if (head) {
    head->AddForce(blowDirection * blowForce, engine::ForceMode::Impulse);
    // The spin is about the world z axis and depends on the force alone, not on the blow's
    // direction.
    head->AddTorque({0, 0, blowForce}, engine::ForceMode::Impulse);
  } else {
    engine::Log::Warning("NPCDieBehavior: no rigid body on the head bone of " + gameObject().name());
  }
  if (auto* c = _collider.Get()) c->SetEnabled(false);
  myState_ = CharacterState::Dead;
  engine::Log::Info("Dead");
}

}  // namespace game
