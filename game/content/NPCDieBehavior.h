#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"
#include "game/player/DieBehavior.h"

namespace engine {
class ActiveRagdoll;
class Animator;
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

/// A bystander that hazards knock out: it drops its animation and flies limp.
class NPCDieBehavior : public engine::Behaviour, public DieBehavior, public IManualStart {
 public:
  enum class CharacterState { Idle = 0, Dead = 1 };

  engine::Ref<engine::SkinnedMeshRenderer> _meshRenderer;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Collider> _collider;
  std::string animationName = "PanicRun";
  float animationSpeed = 1;
  /// For a bystander on an active ragdoll, which must let go to fall limp.
  engine::Ref<engine::ActiveRagdoll> _activeRagdoll;
  REFLECT(_meshRenderer, _animator, _collider, animationName, animationSpeed, _activeRagdoll)

  void ManualStart() override;
  bool isDead() const override { return myState_ == CharacterState::Dead; }
  void Die(engine::Vector3 blowDirection, float blowForce, engine::Color blowColor,
           engine::ParticleSystem* blowParticle) override;

  CharacterState myState() const { return myState_; }
  engine::Animator* animator() const { return _animator.Get(); }

 private:
  CharacterState myState_ = CharacterState::Idle;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
};

}  // namespace game
