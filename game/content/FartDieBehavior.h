#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "game/content/FartInteractable.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ActiveRagdoll;
class Collider;
class Material;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

class FartCPUMover;

/// A character that a fart cloud knocks out: it goes limp, is thrown toward
/// the cloud, takes its dead colour, feels sick, and stays down. As a goal it
/// is reached once the character is down.
class FartDieBehavior : public engine::Behaviour,
                        public FartInteractable,
                        public GameClearFlag,
                        public IManualStart,
                        public IManualUpdate {
 public:
  enum class CharacterState { Idle = 0, AttackingPlayer = 1, Dead = 2 };

  engine::Ref<engine::Rigidbody> _addForceRigidbody;
  float addForceValue = 1;
  engine::Ref<engine::Animator> _animator;
  std::string animationName = "Idle";
  float animationSpeed = 1;
  float startAnimationDelayDuration = 0;
  std::shared_ptr<engine::Material> deadMaterial;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> meshes;
  engine::Ref<engine::ParticleSystem> sickParticle;
  engine::Ref<engine::ActiveRagdoll> _activeRagdoll;
  engine::Ref<FartCPUMover> fartCPUMover;
  engine::Ref<engine::Transform> _parentTransform;
  engine::Ref<engine::GameObject> objectToEnable;
  REFLECT(_addForceRigidbody, addForceValue, _animator, animationName, animationSpeed, startAnimationDelayDuration,
          deadMaterial, meshes, sickParticle, _activeRagdoll, fartCPUMover, _parentTransform, objectToEnable)

  void ManualStart() override;
  void ManualUpdate() override;
  void DoFartBehavior(engine::Vector3 interactivePosition) override;
  /// Sets the state unless the character is already down.
  void ChangeState(CharacterState state);
  /// Takes `sick` as the sick effect, but only the effect named "Sick".
  void SetInfo(engine::ParticleSystem* sick);
  void ResetAll();

  CharacterState myState() const { return myState_; }
  bool isInteracted() const override { return myState_ == CharacterState::Dead; }
  bool isCompleted() const override { return myState_ == CharacterState::Dead; }
  engine::Transform* parentTransform() const override { return _parentTransform.Get(); }
  engine::Animator* animator() const { return _animator.Get(); }
  const std::string& AnimationName() const { return animationName; }
  /// The animator's layer-0 state as of the last frame step.
  const engine::AnimatorStateInfo& animatorStateInfo() const { return _animatorStateInfo; }

 private:
  void SetKinematic(bool kinematic);

  CharacterState myState_ = CharacterState::Idle;
  float delayCounter = 0;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
  std::vector<engine::Ref<engine::Collider>> _colliders;
  engine::AnimatorStateInfo _animatorStateInfo;
};

}  // namespace game
