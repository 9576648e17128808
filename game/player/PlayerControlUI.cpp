/*
 * Animates the finger guide and its caption, and moves a pointer trail. Init picks the entry for
 * the current level and lays out the fingers; until it has found one, ManualUpdate does nothing.
 * Each ManualUpdate first asks MayShow, which handles the waiting time and resets the guide while
 * the pointer is held, then runs the tap or slide animation and the caption pulse. Both animations
 * share behaviorCounter_ and use the active flags of the two finger objects as their state.
 * PointerTrail is separate and depends only on the control scheme and the input.
 */
#include "game/player/PlayerControlUI.h"

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/player/PlayerControlBase.h"

namespace game {

using engine::Log;
using engine::Vector3;

REGISTER_COMPONENT(PlayerControlUI)
REGISTER_COMPONENT(PointerTrail)

void PlayerControlUI::Show(const engine::Ref<engine::Transform>& t, bool shown) {
  if (t) t->gameObject().SetActive(shown);
}

bool PlayerControlUI::Shown(const engine::Ref<engine::Transform>& t) { return t && t->gameObject().activeSelf(); }

// The canvas's scale follows the render resolution, which resolution control
// changes while a level plays: kept in screen pixels, the finger's path would
// keep the scale of the frame it was read in and walk off the screen, and its
// speed would change with the resolution. The guide works in the space of the
// finger group's parent (canvas units) instead.
engine::Transform* PlayerControlUI::GuideSpace() const {
  // Null when the group is missing or has no parent; PlaceOf and PutAt then both work in world
  // positions, so they still match each other.
  return fingersParentTransform ? fingersParentTransform->parent() : nullptr;
}

Vector3 PlayerControlUI::PlaceOf(const engine::Ref<engine::Transform>& t) const {
  if (!t) return Vector3(0.0f);
  engine::Transform* space = GuideSpace();
  return space ? space->InverseTransformPoint(t->position()) : t->position();
}

void PlayerControlUI::PutAt(const engine::Ref<engine::Transform>& t, const Vector3& place) const {
  if (!t) return;
  engine::Transform* space = GuideSpace();
  t->SetPosition(space ? space->TransformPoint(place) : place);
}

void PlayerControlUI::Init() {
  GameManager* gm = GameManager::instance();
  LevelManager* levels = gm ? gm->LevelManager() : nullptr;
  ControlType wanted = levels ? levels->controlType() : ControlType::None;
  std::string scheme = levels ? levels->table().PlayerControl().path : std::string();
  // Two schemes can share a guide type yet differ in gesture: an entry made
  // for the level's own scheme wins over the first one of its type.
  const ControlTypeData* chosen = nullptr;
  for (auto& data : controlTypeDatas) {
    if (data.controlType != wanted) continue;
    if (!data.playerControl.empty() && data.playerControl == scheme) {
      chosen = &data;
      break;
    }
    // Only an entry without a scheme can be the fallback, and the first one is kept. An entry made
    // for another scheme is passed over even when its type matches.
    if (!chosen && data.playerControl.empty()) chosen = &data;
  }
  hasCurrent_ = chosen != nullptr;
  // This is a copy, so changing controlTypeDatas later has no effect until Init runs again.
  if (chosen) current_ = *chosen;
  if (!hasCurrent_ || current_.controlType == ControlType::None) {
    Show(fingersParentTransform, false);
    return;
  }
  // The guide's points are where the canvas lays them out, which it has not
  // done yet when the game starts.
  engine::Canvas::ForceUpdateCanvases();
  if (current_.setTransform) PutAt(fingersParentTransform, PlaceOf(current_.setTransform));
  Vector3 first = PlaceOf(current_.fingerFirstPositionTransform);
  Show(fingerIdleParentTransform, true);
  Show(fingerTapParentTransform, false);
  PutAt(fingerIdleParentTransform, first);
  PutAt(fingerTapParentTransform, first);
  // Without a move target both ends of the slide coincide and its length is 0.
  targetPosition = current_.fingerMoveTargetTransform ? PlaceOf(current_.fingerMoveTargetTransform) : first;
  firstTotargetDistance = glm::distance(first, targetPosition);
  if (tutorialText) {
    // Remembered as the lower bound of the pulse and as the scale ResetAll restores.
    tutorialTextDefaultScale = tutorialText->transform().localScale();
    tutorialText->text = current_.text;
  }
  Log::Info("InitControlUI");
}

bool PlayerControlUI::MayShow() {
  GameManager* gm = GameManager::instance();
  if (!gm || gm->gameState() != GameManager::GameState::Playing) return false;
  if (!hasCurrent_ || current_.controlType == ControlType::None) return false;
  InputProvider* input = gm->inputProvider();
  if (input && input->inputType() == InputProvider::InputType::MouseHold) {
    // Runs on every held frame. If isInit_ is still set, the first of these calls only clears it,
    // and the full reset comes with the next one.
    ResetAll();
    Log::Info("CantShowControlUIWhileHolding");
    return false;
  }
  if (tutorialCounter_ < setTutorialInterval) {
    // Until the first ResetAll the guide appears without waiting. After a full reset the counter
    // starts from 0, and with the default interval the guide stays away for 3 seconds of play
    // without a hold.
    if (isInit_) {
      tutorialCounter_ = setTutorialInterval;
      return true;
    }
    tutorialCounter_ += engine::Time::deltaTime();
    return false;
  }
  if (isInit_) tutorialCounter_ = setTutorialInterval;
  return true;
}

void PlayerControlUI::ManualUpdate() {
  if (!MayShow()) return;
  // Advances only while the guide may show, so waiting time does not count toward the finger's
  // phases.
  behaviorCounter_ += engine::Time::deltaTime();
  if (current_.controlType == ControlType::TapAndHold || current_.controlType == ControlType::Tap) TapAnimation();
  if (current_.controlType == ControlType::HoldAndMove || current_.controlType == ControlType::Swipe) SlideAnimation();
  CaptionPulse();
}

void PlayerControlUI::TapAnimation() {
  if (!Shown(fingersParentTransform)) Show(fingersParentTransform, true);
  // The two branches exclude each other, so a finger just swapped in stays for at least one frame.
  // With the default intervals, the idle finger shows for about 0.5 seconds and the tapping one
  // for about 0.3.
  if (Shown(fingerIdleParentTransform) && behaviorCounter_ > current_.idleInterval) {
    Show(fingerIdleParentTransform, false);
    Show(fingerTapParentTransform, true);
    behaviorCounter_ = 0;
  } else if (Shown(fingerTapParentTransform) && behaviorCounter_ > current_.tapInterval) {
    Show(fingerTapParentTransform, false);
    Show(fingerIdleParentTransform, true);
    behaviorCounter_ = 0;
  }
}

void PlayerControlUI::SlideAnimation() {
  if (!Shown(fingersParentTransform)) Show(fingersParentTransform, true);
  if (Shown(fingerIdleParentTransform) && behaviorCounter_ > current_.idleInterval) {
    Show(fingerTapParentTransform, true);
    Show(fingerIdleParentTransform, false);
    // The counter keeps running during the slide. With ends 600 apart at speed 300 a slide takes 2
    // seconds, already past an idleInterval of 0.5, so at the turn the idle finger shows for a
    // single frame. A slide shorter than idleInterval leaves it up for the rest of that time.
    behaviorCounter_ = 0;
  }
  if (!Shown(fingerTapParentTransform)) return;
  Vector3 first = PlaceOf(current_.fingerFirstPositionTransform);
  Vector3 target = current_.fingerMoveTargetTransform ? PlaceOf(current_.fingerMoveTargetTransform) : first;
  auto sq = [](const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b); };
  // targetPosition is the end the finger is leaving, and a slide is over once the finger is a full
  // length away from it. Init sets it to the far end while the finger stands at the first, so this
  // holds at once: targetPosition flips to the first end and the finger heads for the far one.
  // Measuring from the end itself keeps overshoot from adding up over many slides.
  if (glm::distance(PlaceOf(fingerTapParentTransform), targetPosition) >= firstTotargetDistance) {
    targetPosition = sq(targetPosition, target) >= 9.9999994e-11f ? target : first;
    Show(fingerIdleParentTransform, true);
    Show(fingerTapParentTransform, false);
  }
  Vector3 other = sq(targetPosition, target) < 9.9999994e-11f ? first : target;
  Vector3 d = engine::Math::Normalized(other - targetPosition);
  float step = current_.moveSpeed * engine::Time::deltaTime();
  // Both fingers move together, so swapping one for the other happens in place.
  for (auto* finger : {&fingerIdleParentTransform, &fingerTapParentTransform}) {
    if (*finger) PutAt(*finger, PlaceOf(*finger) + d * step);
  }
  Log::Info(fmt::format("movedFingersDirection({}, {}, {})moveSpeed{}moveAmount{}", d.x, d.y, d.z, current_.moveSpeed, step));
}

void PlayerControlUI::CaptionPulse() {
  if (!tutorialText) return;
  engine::Transform& t = tutorialText->transform();
  float x = t.localScale().x;
  // Only x is checked, while the same amount is added to all axes. From a default of 1 with the
  // default amounts, the scale grows to just over 1.1 and shrinks to just under 1, about a third
  // of a second each way.
  if (x > tutorialTextDefaultScale.x + tutorialTextScaleAmount) {
    tutorialTextMultiplier = -1;
  } else if (x < tutorialTextDefaultScale.x) {
    tutorialTextMultiplier = 1;
  }
  t.SetLocalScale(t.localScale() + Vector3(tutorialTextScaleSpeed * engine::Time::deltaTime() * tutorialTextMultiplier));
}

void PlayerControlUI::ResetAll() {
  Log::Info("PlayerControlResetAll");
  // The first call only ends the initial phase; the guide's objects and counters stay as they are.
  if (isInit_) {
    isInit_ = false;
    return;
  }
  Show(fingersParentTransform, false);
  if (current_.setTransform) PutAt(fingersParentTransform, PlaceOf(current_.setTransform));
  Show(fingerIdleParentTransform, true);
  Show(fingerTapParentTransform, false);
  // Makes MayShow count the whole interval again before the guide returns. targetPosition is not
  // reset, so an interrupted slide goes on toward the same end.
  tutorialCounter_ = 0;
  behaviorCounter_ = 0;
  if (tutorialText && tutorialText->transform().localScale() != tutorialTextDefaultScale) {
    tutorialText->transform().SetLocalScale(tutorialTextDefaultScale);
  }
}

void PointerTrail::ManualUpdate() {
  GameManager* gm = GameManager::instance();
  PlayerControlBase* control = gm && gm->LevelManager() ? gm->LevelManager()->PlayerControl() : nullptr;
  InputProvider* input = gm ? gm->inputProvider() : nullptr;
  if (!control || !control->setTrail() || !input || !trail) return;
  switch (input->inputType()) {
    case InputProvider::InputType::MouseDown:
      firstInputWorldPosition = input->worldInputPosition();
      // Moved before it is switched on, so the trail becomes active at the pointer and not where
      // the last one ended.
      trail->transform().SetPosition(firstInputWorldPosition);
      trail->gameObject().SetActive(true);
      break;
    case InputProvider::InputType::MouseHold: trail->transform().SetPosition(input->worldInputPosition()); break;
    case InputProvider::InputType::MouseUp: trail->gameObject().SetActive(false); break;
    default: break;
  }
}

}  // namespace game
