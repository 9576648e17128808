/*
 * Declares tweens that are set up through reflected fields and run through a shared interface.
 * TweenBase holds the timing, easing and loop settings together with the finished flag, and each
 * derived class supplies its own motion in StartTween and ReverseTween. TweensHandler refers to
 * its tweens by that base type, so a list can mix moves, rotations, shakes and paths.
 */
#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace game {

/// A tween a level designer sets up without code; reports when it completes.
class TweenBase : public engine::Behaviour {
 public:
  float behaveDuration = 1;
  float delayDuration = 0;
  bool isUseOnStart = false;
  engine::Ease _ease = engine::Ease::Linear;
  int loopAmount = 1;
  engine::LoopType _loopType = engine::LoopType::Restart;
  engine::UpdateType _updateType = engine::UpdateType::Normal;
  REFLECT(behaveDuration, delayDuration, isUseOnStart, _ease, loopAmount, _loopType, _updateType)

  virtual void StartTween() = 0;
  // Pure like StartTween, so a new tween type must decide what running backwards means, even if it
  // has no direction.
  virtual void ReverseTween() = 0;
  /// Stops every tween on this object without completing it.
  virtual void KillTweenBehavior();
  // False until something sets the flag, so a tween that was never started also reads as
  // unfinished.
  bool isBehaviorFinished() const { return _isBehaviorFinished; }
  void Start() override;

 protected:
  /// Applies duration-independent settings and the completion report.
  void Configure(const engine::TweenHandle& tween, bool loops = true, bool updateType = true);
  bool _isBehaviorFinished = false;
};

class SimpleMove : public TweenBase {
 public:
  bool isUseDefaultValue = true;
  engine::Vector3 targetVector{0, 0, 0};
  REFLECT_DERIVED(TweenBase, isUseDefaultValue, targetVector)
  void StartTween() override;
  void ReverseTween() override;
};

class SimpleRotate : public TweenBase {
 public:
  bool isUseDefaultValue = true;
  engine::Vector3 targetVector{0, 0, 0};
  REFLECT_DERIVED(TweenBase, isUseDefaultValue, targetVector)
  void StartTween() override;
  void ReverseTween() override;
};

class SimpleShake : public TweenBase {
 public:
  // The numbers are written out, so reordering the names does not change the value behind each
  // one.
  enum class ShakeTarget { Position = 0, Rotation = 1, Scale = 2 };
  ShakeTarget _shakeTarget = ShakeTarget::Position;
  float strength = 1;
  int vibrato = 10;
  float randomNess = 90;
  bool isFadeOut = true;
  REFLECT_DERIVED(TweenBase, _shakeTarget, strength, vibrato, randomNess, isFadeOut)
  void StartTween() override;
  // A shake has no start and end to swap, so backwards is simply another shake.
  void ReverseTween() override { StartTween(); }
};

class SimplePathFollowTween : public TweenBase {
 public:
  engine::Ref<engine::Transform> pathParent;
  engine::PathType _pathType = engine::PathType::Linear;
  float lookAtForwardTime = 0.01f;
  engine::Vector3 lookAtTargetAxis{0, 0, 1};
  std::vector<engine::Vector3> _pathes;
  REFLECT_DERIVED(TweenBase, pathParent, _pathType, lookAtForwardTime, lookAtTargetAxis, _pathes)
  void Awake() override;
  void StartTween() override;
  /// Paths are not played backwards.
  void ReverseTween() override;
};

/// Plays a list of tweens one after another, optionally back and forth forever.
class TweensHandler : public engine::Behaviour {
 public:
  std::vector<engine::Ref<TweenBase>> Tweens;
  bool killTween = false;
  bool isLoop = false;
  // Public and reflected like the settings, so the starting value can come from data and not just
  // from this initializer.
  int index = 0;
  bool isReverse = false;
  REFLECT(Tweens, killTween, isLoop, index, isReverse)
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoPlay();
};

}  // namespace game
