/*
 * Plays moves, turns, shakes and path runs as tweens, singly or in sequence. A StartTween clears
 * the finished flag, builds its tween and hands it to Configure, whose completion callback sets
 * the flag again. TweensHandler relies on that flag: it starts one entry, waits until the flag is
 * set, and then steps to the next.
 */
#include "game/framework/TweenComponents.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(SimpleMove)
REGISTER_COMPONENT(SimpleRotate)
REGISTER_COMPONENT(SimpleShake)
REGISTER_COMPONENT(SimplePathFollowTween)
REGISTER_COMPONENT(TweensHandler)

using engine::Tween;
using engine::Vector3;

void TweenBase::Start() {
  if (isUseOnStart) StartTween();
}

void TweenBase::KillTweenBehavior() { Tween::KillTweens(gameObject(), false); }

// The target set here is what KillTweenBehavior searches by, so a kill also reaches tweens that
// other such components started on the same object. The callback holds a checked reference,
// because the tween may complete after this component is gone.
void TweenBase::Configure(const engine::TweenHandle& tween, bool loops, bool updateType) {
  engine::Ref<TweenBase> self(this);
  tween.SetEase(_ease).SetDelay(delayDuration).SetTarget(gameObject()).OnComplete([self] {
    if (TweenBase* t = self.Get()) t->_isBehaviorFinished = true;
  });
  if (loops) tween.SetLoops(loopAmount, _loopType);
  if (updateType) tween.SetUpdate(_updateType);
}

void SimpleMove::StartTween() {
  _isBehaviorFinished = false;
  Vector3 to = isUseDefaultValue ? transform().position() + targetVector : targetVector;
  Configure(Tween::Move(transform(), to, behaveDuration));
}

// In offset mode the way back is measured from the current position. From x 2 with an offset of 3,
// the forward move ends at 5 and the reverse at 2; reversed early, at 4, it would end at 1.
void SimpleMove::ReverseTween() {
  _isBehaviorFinished = false;
  Vector3 to = isUseDefaultValue ? transform().position() - targetVector : -targetVector;
  Configure(Tween::Move(transform(), to, behaveDuration), false);
}

void SimpleRotate::StartTween() {
  _isBehaviorFinished = false;
  // Offset mode adds to the local angles, so a parent's rotation does not enter the sum: 30 plus
  // 90 aims at 120.
  Vector3 to = isUseDefaultValue ? transform().localEulerAngles() + targetVector : targetVector;
  Configure(Tween::LocalRotate(transform(), to, behaveDuration));
}

void SimpleRotate::ReverseTween() {
  _isBehaviorFinished = false;
  Vector3 to = isUseDefaultValue ? transform().localEulerAngles() - targetVector : -targetVector;
  Configure(Tween::LocalRotate(transform(), to, behaveDuration), false);
}

void SimpleShake::StartTween() {
  _isBehaviorFinished = false;
  engine::ShakeOptions options;
  options.vibrato = vibrato;
  options.randomness = randomNess;
  options.fadeOut = isFadeOut;
  options.snapping = false;
  engine::TweenHandle tween;
  switch (_shakeTarget) {
    case ShakeTarget::Position: tween = Tween::ShakePosition(transform(), behaveDuration, strength, options); break;
    case ShakeTarget::Rotation: tween = Tween::ShakeRotation(transform(), behaveDuration, strength, options); break;
    case ShakeTarget::Scale: tween = Tween::ShakeScale(transform(), behaveDuration, strength, options); break;
  }
  Configure(tween);
}

void SimplePathFollowTween::Awake() {
  engine::Transform* parent = pathParent.Get();
  if (!parent) return;
  for (engine::Transform* t : parent->gameObject().GetComponentsInChildren<engine::Transform>()) {
    // The search also returns the parent itself, which is no waypoint. World positions are copied
    // once, so moving the waypoints later does not change the path.
    if (t != parent) _pathes.push_back(t->position());
  }
}

void SimplePathFollowTween::StartTween() {
  _isBehaviorFinished = false;
  if (_pathes.empty()) return;
  // Jumps to the first waypoint, so the run starts there wherever the object stood.
  transform().SetPosition(_pathes.front());
  auto tween = Tween::Path(transform(), _pathes, behaveDuration, _pathType, 10);
  tween.SetLookAt(lookAtForwardTime, lookAtTargetAxis);
  Configure(tween, true, false);
}

void SimplePathFollowTween::ReverseTween() { throw std::logic_error("SimplePathFollowTween.ReverseTween is not implemented"); }

void TweensHandler::Start() {
  if (!Tweens.empty()) StartRoutine(CoPlay());
}

void TweensHandler::Update() {
  if (!killTween) return;
  for (auto& tween : Tweens) {
    if (TweenBase* t = tween.Get()) t->KillTweenBehavior();
  }
  // The request is one-shot: left set, it would also kill tweens started in later frames.
  killTween = false;
}

// Walks the list from index in the direction of isReverse. At either end a looping handler flips
// direction but keeps index, so the end entry is played back at once: three entries run 0, 1, 2
// forward, then 2, 1, 0 in reverse, then 0 forward again. Without isLoop the routine ends there.
engine::Routine TweensHandler::CoPlay() {
  while (true) {
    if (index < 0 || index >= static_cast<int>(Tweens.size())) co_return;
    // A copy of the reference, so the wait below stays on this tween even if the list changes
    // meanwhile.
    engine::Ref<TweenBase> current = Tweens[static_cast<std::size_t>(index)];
    if (!current) co_return;
    if (isReverse) {
      current->ReverseTween();
    } else {
      current->StartTween();
    }
    // Named first: GCC 12 miscompiles a capturing lambda built inside a co_await expression.
    auto finished = [current] { return !current || current->isBehaviorFinished(); };
    // A tween destroyed while playing counts as finished and the walk goes on, whereas an entry
    // already empty on its turn ends the routine.
    co_await engine::WaitUntil(finished);
    int next = isReverse ? index - 1 : index + 1;
    if (next >= 0 && next < static_cast<int>(Tweens.size())) {
      index = next;
    } else if (isLoop) {
      isReverse = !isReverse;
    } else {
      engine::Log::Info(std::to_string(index));
      co_return;
    }
    engine::Log::Info(std::to_string(index));
  }
}

}  // namespace game
