/*
 * Runs a repeating punch as a state machine of two counters and one tween sequence. ManualStart
 * parks the glove, ManualUpdate waits out the start delay and then the interval, and Punch builds
 * the sequence that moves the glove and switches its collider. The sequence's completion clears
 * isPunching and the interval counter, which lets the next wait begin.
 */
#include "game/content/GlobeBox.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace game {

REGISTER_COMPONENT(GlobeBox)

void GlobeBox::SetGlove(bool on) {
  if (auto* glove = globeCollider.Get()) glove->SetEnabled(on);
}

void GlobeBox::ManualStart() {
  // The first punch comes as soon as the start delay is over.
  intervalCounter = punchInterval;
  if (auto* glove = globeCollider.Get(); glove && backPoint) glove->transform().SetPosition(backPoint->position());
  SetGlove(false);
}

void GlobeBox::ManualUpdate() {
  float dt = engine::Time::deltaTime();
  if (startDelayCounter < startDelayDuration) {
    startDelayCounter += dt;
    return;
  }
  if (intervalCounter < punchInterval) {
    // The interval counts from the glove's return, not from the punch's start.
    if (!isPunching) intervalCounter += dt;
    return;
  }
  // The counter stays full during a punch, so isPunching is what prevents a second sequence from
  // starting on the next update.
  if (!isPunching) Punch();
}

void GlobeBox::Punch() {
  engine::Collider* glove = globeCollider.Get();
  // Leaving before isPunching is set means a box with a missing reference simply tries again on
  // the next update.
  if (!glove || !shootPoint || !waitPoint || !backPoint) return;
  isPunching = true;
  engine::Transform& g = glove->transform();
  engine::Transform* left = leftLidTransform.Get();
  engine::Transform* right = rightLidTransform.Get();
  const bool lids = left && right;
  engine::Ref<GlobeBox> self(this);
  engine::Sequence seq = engine::Tween::Sequence();
  // With the default durations a punch takes 0.5 + 0.3 + 0.15 + 0.5 = 1.45 s, and the 2 s interval
  // follows it, so punches start about 3.45 s apart.
  seq.Append(engine::Tween::Move(g, waitPoint->position(), 0.5f).SetEase(engine::Ease::OutBack));
  if (lids) {
    // Joined to the move above, so the lids swing open in the first 0.1 s of the glove's 0.5 s
    // approach.
    seq.Join(engine::Tween::LocalRotate(*right, engine::Vector3(0, 90, 0), 0.1f).SetEase(engine::Ease::Linear));
    seq.Join(engine::Tween::LocalRotate(*left, engine::Vector3(0, -90, 0), 0.1f).SetEase(engine::Ease::Linear));
  }
  seq.AppendInterval(beforeShootWaitDuration);
  seq.AppendCallback([self] {
    if (auto* box = self.Get()) box->SetGlove(true);
  });
  seq.Append(engine::Tween::Move(g, shootPoint->position(), shootDuration).SetEase(engine::Ease::Linear));
  seq.AppendCallback([self] {
    if (auto* box = self.Get()) box->SetGlove(false);
  });
  seq.Append(engine::Tween::Move(g, backPoint->position(), 0.5f));
  engine::Ref<engine::Transform> leftRef(left), rightRef(right);
  seq.OnComplete([self, lids, leftRef, rightRef] {
    GlobeBox* box = self.Get();
    if (!box) return;
    // The lids close outside the sequence, so the new interval is already counting while they turn
    // back.
    box->intervalCounter = 0;
    box->isPunching = false;
    if (!lids) return;
    if (auto* r = rightRef.Get()) engine::Tween::LocalRotate(*r, engine::Vector3(0.0f), box->closeLidDuration).SetEase(engine::Ease::Linear);
    if (auto* l = leftRef.Get()) engine::Tween::LocalRotate(*l, engine::Vector3(0.0f), box->closeLidDuration).SetEase(engine::Ease::Linear);
  });
  _sequence = seq;
}

}  // namespace game
