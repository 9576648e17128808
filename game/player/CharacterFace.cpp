/*
 * Drives a character's billboard face from gameplay state read off sibling components. Start
 * caches those siblings and measures the head's resting width; after that, LateUpdate picks the
 * mood again, turns the face frame, rescales it and spins the dizzy object, in that order. The
 * spin relies on the mood chosen earlier in the same call.
 */
#include "game/player/CharacterFace.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/FartCPUMover.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/NPCDieBehavior.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(CharacterFace)

using engine::Vector3;

void CharacterFace::Start() {
  player_ = GetComponent<PlayerMain>();
  mover_ = GetComponent<FartCPUMover>();
  fartDie_ = GetComponent<FartDieBehavior>();
  npcDie_ = GetComponent<NPCDieBehavior>();
  if (body && headPart >= 0 && headPart < static_cast<int>(body->parts.size())) {
    headWidth_ = body->parts[static_cast<std::size_t>(headPart)].scale.x;
  }
  Show(CurrentMood());
}

CharacterFace::Mood CharacterFace::CurrentMood() const {
  // A PlayerMain decides alone: when one is present, the sibling movers and die behaviours are not
  // asked, even if they report a death.
  if (player_) {
    switch (player_->playerState()) {
      case PlayerMain::PlayerState::Dead: return Mood::KnockedOut;
      case PlayerMain::PlayerState::Clear: return Mood::Happy;
      case PlayerMain::PlayerState::Farting: return Mood::Strain;
      default: return Mood::Calm;
    }
  }
  // Death is tested before farting, so a mover that is still farting while a die behaviour reports
  // death shows KnockedOut.
  if ((fartDie_ && fartDie_->myState() == FartDieBehavior::CharacterState::Dead) || (npcDie_ && npcDie_->isDead()) ||
      (mover_ && mover_->myState() == FartCPUMover::CPUState::Dead)) {
    return Mood::KnockedOut;
  }
  if (mover_ && mover_->myState() == FartCPUMover::CPUState::Farting) return Mood::Strain;
  return Mood::Calm;
}

void CharacterFace::Show(Mood mood) {
  // shown_ starts as Calm, so without shownOnce_ a first Calm would return here and leave the
  // objects in whatever active state they were loaded with.
  if (shownOnce_ && mood == shown_) return;
  shown_ = mood;
  shownOnce_ = true;
  // A mood without its own object falls back to the calm face rather than none.
  engine::GameObject* objects[] = {calm.Get(), strain.Get(), knockedOut.Get(), happy.Get()};
  // The Mood values index the array above, so both must keep the same order.
  engine::GameObject* wanted = objects[static_cast<int>(mood)] ? objects[static_cast<int>(mood)] : objects[0];
  for (engine::GameObject* object : objects) {
    if (object) object->SetActive(object == wanted);
  }
}

void CharacterFace::TurnToCamera() {
  engine::Camera* camera = engine::Camera::main();
  if (!face || !head || !camera) return;
  Vector3 centre = head->position();
  Vector3 toCamera = camera->transform().position() - centre;
  Vector3 crown = below ? centre - below->position() : Vector3(0, 1, 0);
  if (glm::dot(toCamera, toCamera) < 1e-8f || glm::dot(crown, crown) < 1e-8f) return;
  toCamera = glm::normalize(toCamera);
  crown = glm::normalize(crown);
  // The crown stays where the body puts it; only its part along the view is dropped.
  Vector3 up = crown - toCamera * glm::dot(crown, toCamera);
  // With crown (0, 1, 0) and view (0, 0.6, 0.8), up is (0, 0.64, -0.48). When the crown points
  // almost straight along the view, nothing usable is left and the face keeps its last pose.
  if (glm::dot(up, up) < 1e-6f) return;
  face->SetPositionAndRotation(centre, engine::Math::LookRotation(-toCamera, glm::normalize(up)));
}

void CharacterFace::FollowHeadWidth() {
  // headWidth_ stays 0 unless Start found a valid headPart, so this also stops a division by zero.
  if (!face || !body || headWidth_ <= 0 || headPart >= static_cast<int>(body->parts.size())) return;
  float ratio = body->parts[static_cast<std::size_t>(headPart)].scale.x / headWidth_;
  // A head squeezed from 0.5 to 0.25 gives 0.5 on x and z; the height is kept.
  face->SetLocalScale({ratio, 1.0f, ratio});
}

void CharacterFace::LateUpdate() {
  Show(CurrentMood());
  TurnToCamera();
  FollowHeadWidth();
  if (dizzy && shown_ == Mood::KnockedOut) {
    dizzy->SetLocalRotation(dizzy->localRotation() *
                            engine::Math::AngleAxis(dizzySpeed * engine::Time::deltaTime(), Vector3(0, 1, 0)));
  }
}

}  // namespace game
