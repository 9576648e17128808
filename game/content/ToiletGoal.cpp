/*
 * A goal that moves one way through four states: Idle, OpeningLid, WaitingPlayer and PlayerGoal.
 * ManualUpdate drives the first two steps, opening the lid once the guards are dead, and the
 * trigger callbacks drive the last. Taking the player in builds a tween sequence that shrinks the
 * visible mesh while the chest is drawn to the toilet, then hides the renderers. Each step checks
 * the state first, so none of them runs twice.
 */
#include "game/content/ToiletGoal.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/content/PullPlayerToTarget.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(ToiletGoal)

void ToiletGoal::SetLid(float x) {
  // The angle is kept here as well, so the easing continues from the stored number and doesn't
  // read Euler angles back from the transform.
  lidX_ = x;
  if (auto* lid = lidTransform.Get()) lid->SetLocalEulerAngles({x, 0, 0});
}

void ToiletGoal::ManualStart() { SetLid(closeLidX); }

void ToiletGoal::ManualUpdate() {
  // Judging comes first, so the lid starts to move in the same update that finds the last guard
  // dead.
  JudgeCanOpen();
  OpenLid();
}

void ToiletGoal::JudgeCanOpen() {
  if (_toiletState != ToiletState::Idle) return;
  for (auto& guard : _fartDieBehaviors) {
    // A guard that no longer exists guards nothing.
    FartDieBehavior* g = guard.Get();
    // One living guard keeps the lid shut; with an empty list it opens on the first update.
    if (g && g->myState() != FartDieBehavior::CharacterState::Dead) return;
  }
  _toiletState = ToiletState::OpeningLid;
  if (auto* light = lightParticle.Get()) light->Play();
  if (auto* pull = pullPlayerToTarget.Get()) pull->gameObject().SetActive(true);
}

void ToiletGoal::OpenLid() {
  if (_toiletState != ToiletState::OpeningLid) return;
  // Each frame covers a share of the remaining angle. With openSpeed 5 and a 0.02 s frame the
  // share is 0.1, so a lid going from 0 to 90 reaches 9, then 17.1. The clamp keeps a long frame
  // from overshooting.
  float t = engine::Mathf::Clamp01(openSpeed * engine::Time::deltaTime());
  SetLid(lidX_ + (openLidX - lidX_) * t);
  // Steps that shrink like this approach the end without landing on it, so the last 0.1 degree is
  // snapped.
  if (std::fabs(lidX_ - openLidX) < 0.1f) {
    SetLid(openLidX);
    _toiletState = ToiletState::WaitingPlayer;
  }
}

void ToiletGoal::OnTriggerEnter(engine::Collider& other) { TakeInIfPlayer(other); }

// A player may already be inside when the lid finishes opening, and the enter callback alone would
// miss that.
void ToiletGoal::OnTriggerStay(engine::Collider& other) { TakeInIfPlayer(other); }

void ToiletGoal::TakeInIfPlayer(engine::Collider& other) {
  if (!LevelServices::IsPlaying() || _toiletState != ToiletState::WaitingPlayer) return;
  PlayerMain* player = LevelServices::Player();
  if (!player || !player->spineRigidbody) return;
  engine::Rigidbody* spine = player->spineRigidbody.Get();
  // Only the spine counts, matched by its rigidbody or its transform, so a hand or foot in the
  // trigger does not reach the goal.
  if (other.attachedRigidbody() != spine && &other.transform() != &spine->transform()) return;

  // Changing the state before anything else keeps later trigger callbacks from starting a second
  // sequence.
  _toiletState = ToiletState::PlayerGoal;
  if (auto* enter = playerEnterParticle.Get()) enter->Play();
  if (auto* pullUp = pullUpColliderTransform.Get()) pullUp->gameObject().SetActive(false);
  player->ClearBehavior();
  const auto& upper = player->UpperRigidbodies();
  engine::Rigidbody* chest = upper.size() > 2 ? upper[2].Get() : nullptr;
  if (chest && playerDetectCollider) chest->SetPosition(playerDetectCollider->transform().position());
  if (auto* ragdoll = player->ActiveRagdoll()) {
    ragdoll->pinWeight = 0;
    ragdoll->muscleWeight = 0.1f;
  }

  // The visible body is squeezed flat through its mesh parts; scaling a
  // transform above the physical bodies would squash their colliders too.
  struct Squeezed {
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    std::vector<engine::Vector3> scales;
  };
  auto squeezed = std::make_shared<std::vector<Squeezed>>();
  for (engine::SkinnedMeshRenderer* r : player->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
    Squeezed s{r, {}};
    // Starting scales are saved so each tween step multiplies the original value and not the last
    // result: a part 2 wide is 1 wide at width 0.5, however many steps came before.
    for (auto& part : r->parts) s.scales.push_back(part.scale);
    squeezed->push_back(std::move(s));
  }
  // The tween calls its lambdas after this method has returned, so the width and the saved scales
  // are shared pointers that the lambdas keep alive.
  auto width = std::make_shared<float>(1.0f);
  auto apply = [squeezed, width] {
    for (auto& s : *squeezed) {
      auto* r = s.renderer.Get();
      if (!r) continue;
      for (std::size_t i = 0; i < r->parts.size() && i < s.scales.size(); ++i) {
        // Only x and z shrink; the height stays as it was.
        r->parts[i].scale = s.scales[i] * engine::Vector3(*width, 1.0f, *width);
      }
    }
  };
  engine::Sequence seq = engine::Tween::Sequence();
  seq.Append(engine::Tween::To([width] { return *width; },
                               [width, apply](float w) {
                                 *width = w;
                                 apply();
                               },
                               0.0f, shrinkPlayerDuration)
                 .SetEase(engine::Ease::Linear)
                 .SetTarget(*this));
  if (chest) {
    // Joined to the shrink, so both run together for the same duration.
    seq.Join(engine::Tween::Move(chest->transform(), transform().position(), shrinkPlayerDuration)
                 .SetEase(engine::Ease::Linear));
  }
  // Appended after the pair, so the renderers are switched off only when the width has reached 0.
  seq.AppendCallback([squeezed] {
    for (auto& s : *squeezed) {
      if (auto* r = s.renderer.Get()) r->SetEnabled(false);
    }
  });
  takeIn_ = seq;
}

}  // namespace game
