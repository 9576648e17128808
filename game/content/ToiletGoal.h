#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

class FartDieBehavior;
class PullPlayerToTarget;

/// The usual goal: a toilet whose lid opens once its guards are knocked out
/// and which then takes the player in. Reached from the moment of take-in.
class ToiletGoal : public engine::Behaviour, public GameClearFlag, public IManualUpdate, public IManualStart {
 public:
  enum class ToiletState { Idle = 0, OpeningLid = 1, WaitingPlayer = 2, PlayerGoal = 3 };

  engine::Ref<engine::Transform> lidTransform;
  float closeLidX = 0;
  float openLidX = -110;
  float openSpeed = 3;
  engine::Ref<engine::ParticleSystem> lightParticle;
  engine::Ref<engine::ParticleSystem> playerEnterParticle;
  engine::Ref<PullPlayerToTarget> pullPlayerToTarget;
  float shrinkPlayerDuration = 0.5f;
  engine::Ref<engine::Collider> playerDetectCollider;
  engine::Ref<engine::Transform> pullUpColliderTransform;
  std::vector<engine::Ref<FartDieBehavior>> _fartDieBehaviors;
  REFLECT(lidTransform, closeLidX, openLidX, openSpeed, lightParticle, playerEnterParticle, pullPlayerToTarget,
          shrinkPlayerDuration, playerDetectCollider, pullUpColliderTransform, _fartDieBehaviors)

  void ManualStart() override;
  /// In Idle: opens the lid once every guard is down.
  void JudgeCanOpen();
  /// In OpeningLid: swings the lid toward its open angle.
  void OpenLid();
  void ManualUpdate() override;
  bool isCompleted() const override { return _toiletState == ToiletState::PlayerGoal; }
  void OnTriggerEnter(engine::Collider& other) override;
  /// A player who landed in the bowl while the lid was still shut is taken
  /// in once it opens, without having to hop out and back in.
  void OnTriggerStay(engine::Collider& other) override;

  ToiletState toiletState() const { return _toiletState; }
  /// The lid's local X angle as this toilet last set it.
  float lidAngle() const { return lidX_; }

 private:
  void SetLid(float x);
  void TakeInIfPlayer(engine::Collider& other);

  ToiletState _toiletState = ToiletState::Idle;
  // Kept here rather than read back from the lid: Euler angles read back from
  // a rotation fold X into ±90°, and lids open further than that.
  float lidX_ = 0;
  engine::Sequence takeIn_;
};

}  // namespace game
