/*
 * Runs the character's state machine and everything timed by it: pushes, particles, sounds, fever
 * and knock-out. ManualUpdate asks the control scheme whether a fart may start, then looks for
 * landings and turns the head. ManualFixedUpdate calls Fart, which counts time, lets the scheme
 * push and moves the state through EndFarting back to Idle. The two share playerState_,
 * fartCounter_ and targetParameters_, which points at the normal or the fever values.
 * SetParameters must come first, since Fart gives up with an error while that pointer is null.
 */
#include "game/player/PlayerMain.h"

#include <fmt/format.h>

#include "engine/animation/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/player/PlayerControlBase.h"
#include "game/player/Sensors.h"
#include "game/player/WallContacts.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "game/sound/SoundPlayer.h"
#include "kit/sound/SoundManager.h"

namespace game {

using engine::Log;
using engine::Rigidbody;
using engine::Vector3;

REGISTER_COMPONENT(PlayerMain)

namespace {
Vector3 NormalizedOrZero(const Vector3& v) {
  float len = glm::length(v);
  // The length limit avoids dividing by zero; callers get a zero vector and must handle it.
  return len > 1e-5f ? v / len : Vector3(0.0f);
}
}  // namespace

int PlayerMain::SeVersion() const {
  GameManager* gm = GameManager::instance();
  // Without a GameManager the version is 0, so the branches that ask for 7 or more stay off.
  return gm ? gm->AbTests().SeVersion : 0;
}

void PlayerMain::EmitterOn() {
  // The cloud is switched through its particle limit, so this puts back the limit that Init saved.
  if (auto* ps = fartParticle.Get()) ps->main.maxParticles = defaultFartMaxParticles_;
}

void PlayerMain::EmitterOff() {
  if (auto* ps = fartParticle.Get()) ps->main.maxParticles = 0;
}

void PlayerMain::StopPlayingSounds(bool clear) {
  GameManager* gm = GameManager::instance();
  if (auto* sound = gm ? gm->SoundManager() : nullptr) {
    for (int channel : playingChannels_) sound->StopSe(channel, 0.1f);
  }
  // With clear false the channel numbers stay in the list, as after StopAll.
  if (clear) playingChannels_.clear();
}

// Puts the character in its starting state. fartParticle is used without a check, so it must be
// set before this runs, and so must _activeRagdoll once normal parameters exist.
void PlayerMain::Init(Vector3 respawnPosition) {
  playerState_ = PlayerState::Wait;
  GameManager* gm = GameManager::instance();
  inputProvider_ = engine::Ref<InputProvider>(gm ? gm->inputProvider() : nullptr);
  allRigidbodies_.clear();
  for (Rigidbody* body : GetComponentsInChildren<Rigidbody>(true)) allRigidbodies_.emplace_back(body);
  wallContacts_.clear();
  for (auto& body : allRigidbodies_) {
    WallContacts* walls = body->GetComponent<WallContacts>();
    // Added only where the body has none, so a body that already carries the component keeps it.
    if (!walls) walls = &body->gameObject().AddComponent<WallContacts>();
    walls->character = &transform();
    wallContacts_.emplace_back(walls);
  }
  // Must be read before EmitterOff sets the limit to 0, or EmitterOn would have nothing to
  // restore.
  defaultFartMaxParticles_ = fartParticle->main.maxParticles;
  EmitterOff();
  // Kinematic while teleporting, so the solver doesn't answer the jump with a kick.
  for (auto& body : allRigidbodies_) body->isKinematic = true;
  // Only a seamless level moves the character to the respawn position; otherwise it stays where it
  // is.
  if (gm && gm->LevelManager() && gm->LevelManager()->isSeamLess) transform().SetPosition(respawnPosition);
  for (auto& body : allRigidbodies_) {
    body->isKinematic = false;
    // Speeds left from before the move are cleared so the body starts at rest.
    body->SetVelocity(Vector3(0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
  }
  fartParticle->Clear();
  EmitterOff();
  fartParticle->collision.enabled = true;
  if (normalParameters_) _activeRagdoll->pinWeight = normalParameters_->pinWeight;
  for (engine::SkinnedMeshRenderer* r : GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    _meshRenderers.emplace_back(r);
  }
  if (!animator || !animator->GetBoneTransform(engine::HumanBodyBones::Head)) Log::Error("HeadArmatureNotFound");
}

void PlayerMain::ManualFixedUpdate() {
  if (targetParameters_ && spineRigidbody) {
    Vector3 v = spineRigidbody->velocity();
    // This is a change of speed per step, not scaled by time: 0.1 at 50 steps a second adds 5
    // units per second every second.
    v.y += targetParameters_->addYForcePermanent;
    spineRigidbody->SetVelocity(v);
  }
  // Until the first fart the upper body can't drift sideways and rises at 2 at most. Falling isn't
  // limited: a y speed of 6 becomes 2, while -5 stays -5.
  if (playerState_ == PlayerState::Wait) {
    for (auto& body : _upperRigidbodies) {
      if (!body) continue;
      float vy = body->velocity().y;
      body->SetVelocity({0, std::min(vy, 2.0f), 0});
    }
  }
  Fart();
}

// Advances the fart by one physics step. fartCounter_ runs on from the start of the fart through
// the pause, so both limits are measured from the same moment: with fartDuration 0.5 and
// stopAddForceDuration 0.2, the push ends after 0.5 seconds and the pause after 0.7.
void PlayerMain::Fart() {
  if (playerState_ == PlayerState::Dead || playerState_ == PlayerState::Clear) return;
  fartCounter_ += engine::Time::deltaTime();
  if (!targetParameters_) {
    Log::Error("PlayerParametersNotFound");
    return;
  }
  bool stop = false;
  FeverCheck(stop);
  if (stop) return;
  // Read only after FeverCheck, which may have switched targetParameters_ to the fever values.
  PlayerParameter& p = *targetParameters_;
  // Tested before Farting, so a fart that ends in this step begins its pause handling in the next
  // one.
  if (playerState_ == PlayerState::EndFarting) {
    if (auto* control = playerControl_.Get()) control->AfterFartBehavior(p);
    if (fartCounter_ > p.fartDuration + p.stopAddForceDuration) AfterFartBehavior();
  }
  if (playerState_ == PlayerState::Farting) {
    if (auto* control = playerControl_.Get()) control->FartBehavior(p);
    EmitterOn();
    if (fartCounter_ > p.fartDuration) EndFartBehavior();
  }
}

// Handles both ways fever changes a fart. A release during a fever fart ends it at once, without
// the pause, and stop tells Fart to skip the rest of the step. A detector that reports a fever
// item starts a fresh fart with the fever values, even in the middle of another one. The target
// then stays on fever until SetParameters sets it back.
void PlayerMain::FeverCheck(bool& stop) {
  InputProvider* input = inputProvider_.Get();
  if (InFever() && playerState_ == PlayerState::Farting && input &&
      input->inputType() == InputProvider::InputType::MouseUp) {
    playerState_ = PlayerState::Idle;
    EmitterOff();
    stop = true;
    return;
  }
  UpdateOutlineColor();
  for (auto& ref : itemDetectors_) {
    ItemDetector* detector = ref.Get();
    if (!detector || !detector->isFeverTimeItem()) continue;
    fartCounter_ = 0;
    playerState_ = PlayerState::Farting;
    targetParameters_ = feverParameters_.get();
    if (SeVersion() >= 7) StopPlayingSounds(true);
    if (auto* fever = feverSoundPlayer_.Get()) playingChannels_ = fever->Play();
    // One item is enough; further detectors would only restart the same fart.
    break;
  }
}

// Cycles the outline colour during fever and puts the black outline back afterwards.
void PlayerMain::UpdateOutlineColor() {
  const engine::Color black{0, 0, 0, 1};
  bool fever = InFever();
  auto differs = [](const engine::Color& a, const engine::Color& b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // Compares the squared distance, so colours closer than about 1e-5 count as equal and rounding
    // doesn't matter.
    return dr * dr + dg * dg + db * db + da * da >= 9.9999994e-11f;
  };
  // Outside fever, a black colour means the outlines are already restored and there is nothing to
  // do.
  if (!fever && !differs(feverOutlineColor, black)) return;
  float L = changeOutlineColorLimit, s = changeOutlineColorSpeed, dt = engine::Time::deltaTime();
  for (auto& ref : _meshRenderers) {
    engine::SkinnedMeshRenderer* renderer = ref.Get();
    if (!renderer) continue;
    engine::Material& material = renderer->material();
    if (!material.shader()) {
      Log::Error("ShaderNotFound" + renderer->name());
      continue;
    }
    // The outline properties are set only on the expected shader; other renderers are logged and
    // left alone.
    if (material.shaderName() != outlineShaderName) {
      Log::Error("The outline shader was not found on " + renderer->name());
      continue;
    }
    if (fever) {
      engine::Color& c = feverOutlineColor;
      // Red rises first, then green replaces it, then blue replaces green. With speed 2 and a time
      // step of 0.02, a pass moves a channel by 0.04, so red starting from 0 passes the 0.9 limit
      // on pass 23, at 0.92.
      if (c.r < L && c.g <= 0) {
        c.r += s * dt;
        if (c.b > 0) c.b -= s * dt;
      } else if (c.g < L && c.b <= 0) {
        c.r -= s * dt;
        c.g += s * dt;
      } else if (c.b < L) {
        c.g -= s * dt;
        c.b += s * dt;
      } else {
        c = black;
      }
      material.SetColor("_OutlineColor", feverOutlineColor);
      material.SetFloat("_OutlineWidth", outlineWidth);
    } else {
      material.SetColor("_OutlineColor", black);
      material.SetFloat("_OutlineWidth", 1);
    }
  }
  // Set after the loop, so every renderer has had its reset before the early return takes over.
  if (!fever) feverOutlineColor = black;
}

void PlayerMain::ManualUpdate() {
  if (playerState_ == PlayerState::Dead || playerState_ == PlayerState::Clear) return;
  PlayerControlBase* control = playerControl_.Get();
  // JudgeIsAbleToFart is more than a test: it can pick the direction and arm the spin. The Farting
  // check stands before it so that input during a fart can't overwrite the direction in use.
  if (playerState_ != PlayerState::Farting && normalParameters_ && control && control->JudgeIsAbleToFart() &&
      (playerState_ == PlayerState::Wait || playerState_ == PlayerState::Idle)) {
    playerState_ = PlayerState::Farting;
    fartCounter_ = 0;
    // A landing kept from the previous pause must not count for the new fart.
    landedInPause_ = false;
    if (auto* normal = normalSoundPlayer_.Get()) playingChannels_ = normal->Play();
  }
  // In Wait the character hasn't farted yet, so there is no landing to look for and the head is
  // left alone.
  if (playerState_ != PlayerState::Wait) {
    LandingCheck();
    HeadTurn();
  }
}

void PlayerMain::LandingCheck() {
  // Takes a member function pointer so the same loop, with its null check, serves both isLanded
  // and isOnGround.
  auto anyDetector = [this](bool (LandDetector::*test)() const) {
    for (auto& ref : _landDetectors) {
      if (LandDetector* detector = ref.Get(); detector && (detector->*test)()) return true;
    }
    return false;
  };
  // A body that comes down during the pause after a fart is still on the
  // ground when the pause ends, and touches it again no more: unless the
  // landing is kept, the schemes take it for a body in the air (limp, and a
  // dash that picks its side from how the body is turned).
  if (playerState_ == PlayerState::EndFarting && anyDetector(&LandDetector::isLanded)) landedInPause_ = true;
  if (playerState_ != PlayerState::Idle || !normalParameters_) return;
  // A kept landing counts only if a sensor is still on the ground, since the body may have left it
  // during the pause.
  bool landed = anyDetector(&LandDetector::isLanded) || (landedInPause_ && anyDetector(&LandDetector::isOnGround));
  // Cleared whether or not it was used, so a kept landing is good for the first check in Idle
  // alone.
  landedInPause_ = false;
  if (!landed) return;
  if (auto* control = playerControl_.Get()) control->LandBehavior(*normalParameters_);
}

// Turns the head's face to the camera. Entry 2 is the head and entry 1 the part below it, so both
// must be present.
void PlayerMain::HeadTurn() {
  if (_upperRigidbodies.size() < 3 || !_upperRigidbodies[2] || !_upperRigidbodies[1]) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  Rigidbody& head = *_upperRigidbodies[2];
  // A head the physics holds from turning (the ball schemes keep the upper
  // body facing the camera) already shows its face. Turned against the hold,
  // its muscle can only spin it about the free axis, faster every frame, and
  // the whirl walks the body along the ground after every landing.
  if (head.constraints & engine::RigidbodyConstraints::FreezeRotation) return;
  Vector3 toCamera = NormalizedOrZero(camera->transform().position() - head.position());
  Vector3 toBelow = NormalizedOrZero(_upperRigidbodies[1]->position() - head.position());
  // The cross product gives a sideways axis at right angles to the neck and the view. With the
  // neck along (0, -1, 0) and the camera along (0, 0, -1) it is (1, 0, 0).
  Vector3 forward = glm::cross(toBelow, toCamera);
  // When the camera lies in line with the neck, or a direction is zero, no axis can be found and
  // the head keeps its rotation.
  if (glm::dot(forward, forward) < 1e-10f || glm::dot(toCamera, toCamera) < 1e-10f) return;
  head.transform().SetRotation(engine::Math::LookRotation(forward, toCamera));
}

Vector3 PlayerMain::AlongWalls(Vector3 force) const {
  // A fever fart tears free of anything; its grip on the walls is what lets it come to a stop.
  if (InFever()) return force;
  for (auto& ref : wallContacts_) {
    // Each contact trims what the previous ones left, so the force respects several walls at once.
    if (const WallContacts* walls = ref.Get()) force = walls->AlongWalls(force);
  }
  return force;
}

// Passes through both end steps in one call, leaving the state at Idle without waiting for
// stopAddForceDuration.
void PlayerMain::ForceStopFarting() {
  EndFartBehavior();
  AfterFartBehavior();
}

void PlayerMain::EndFartBehavior() {
  if (fartParticle) EmitterOff();
  playerState_ = PlayerState::EndFarting;
  // From version 7 the sound is cut with the push; below that it plays on.
  if (SeVersion() >= 7 && !playingChannels_.empty()) StopPlayingSounds(true);
}

void PlayerMain::AfterFartBehavior() {
  playerState_ = PlayerState::Idle;
  // Outside fever the pause only hands over to Idle, as EndFartBehavior has already stopped the
  // cloud.
  if (!InFever()) return;
  EmitterOff();
  if (SeVersion() >= 7) StopPlayingSounds(true);
}

void PlayerMain::SetParameters(const PlayerParameter& playerParameter, const PlayerParameter& feverParameter,
                               SoundPlayer* soundPlayer, SoundPlayer* feverPlayer,
                               std::vector<ItemDetector*> itemDetectors, engine::ParticleSystem* fart,
                               PlayerControlBase* playerControl) {
  // Set before SetNormalParameters, which writes speed and size into this particle system. A null
  // fart keeps the current one.
  if (fart) fartParticle = engine::Ref<engine::ParticleSystem>(fart);
  SetNormalParameters(playerParameter);
  // The object is created once and then refilled, so a targetParameters_ that points at it stays
  // valid.
  if (!feverParameters_) feverParameters_ = std::make_shared<PlayerParameter>();
  PlayerParameter& f = *feverParameters_;
  f.addYForcePermanent = feverParameter.addYForcePermanent;
  f.addYForce = feverParameter.addYForce;
  f.fartForce = feverParameter.fartForce;
  f.fartForceVector = feverParameter.fartForceVector;
  f.fartDuration = feverParameter.fartDuration;
  f.stopAddForceDuration = feverParameter.stopAddForceDuration;
  f.pinWeight = feverParameter.pinWeight;
  f.muscleWeight = feverParameter.muscleWeight;
  f.mass = feverParameter.mass;
  f.drag = feverParameter.drag;
  playerControl_ = engine::Ref<PlayerControlBase>(playerControl);
  normalSoundPlayer_ = engine::Ref<SoundPlayer>(soundPlayer);
  feverSoundPlayer_ = engine::Ref<SoundPlayer>(feverPlayer);
  itemDetectors_.clear();
  for (ItemDetector* d : itemDetectors) itemDetectors_.emplace_back(d);
  // Also ends a running fever, because InFever compares this pointer with the fever values.
  targetParameters_ = normalParameters_.get();
}

void PlayerMain::SetNormalParameters(const PlayerParameter& playerParameter) {
  if (!normalParameters_) normalParameters_ = std::make_shared<PlayerParameter>();
  *normalParameters_ = playerParameter;
  const PlayerParameter& p = *normalParameters_;
  // Speed and size are written only when a particle system is set; the muscle part below doesn't
  // depend on it.
  if (auto* ps = fartParticle.Get()) {
    ps->main.startSpeed = engine::MinMaxCurve(p.fartStartSpeed);
    ps->main.startSize = engine::MinMaxCurve(p.fartSize.x, p.fartSize.y);
    Log::Info(fmt::format("SetFartParameter{}size{}added({}, {})", p.fartStartSpeed, ps->main.startSize.ToString(),
                          p.fartSize.x, p.fartSize.y));
  }
  engine::Animator* anim = animator.Get();
  engine::ActiveRagdoll* ragdoll = _activeRagdoll.Get();
  if (!anim || !ragdoll) return;
  using B = engine::HumanBodyBones;
  // Pairs the bones of both sides with the part of p.mass that each bone gets.
  struct Row {
    B left, right;
    float share;
  };
  // The shares aren't split between sides and don't add up to 1: with mass 10, each upper leg gets
  // 6, the head 5, and hips and spine 10 each.
  const Row rows[] = {{B::LeftUpperLeg, B::RightUpperLeg, 0.6f}, {B::LeftLowerLeg, B::RightLowerLeg, 0.3f},
                      {B::LeftFoot, B::RightFoot, 0.1f},         {B::LeftUpperArm, B::RightUpperArm, 0.2f},
                      {B::LeftLowerArm, B::RightLowerArm, 0.1f}, {B::LeftHand, B::RightHand, 0.05f},
                      {B::Head, B::Head, 0.5f},                  {B::Hips, B::Spine, 1.0f}};
  for (auto& muscle : ragdoll->muscles) {
    for (const Row& row : rows) {
      engine::Transform* a = anim->GetBoneTransform(row.left);
      engine::Transform* b = anim->GetBoneTransform(row.right);
      // Muscles are matched to bones by name, so a muscle named differently from its bone keeps
      // its mass and drag.
      bool matches = (a && a->name() == muscle.name) || (b && b->name() == muscle.name);
      if (!matches) continue;
      Rigidbody* body = muscle.joint ? muscle.joint->GetComponent<Rigidbody>() : nullptr;
      if (body) {
        // A negative mass or drag means the body keeps its own value; zero is applied.
        if (p.mass >= 0) body->mass = p.mass * row.share;
        if (p.drag >= 0) body->drag = p.drag;
      }
      break;
    }
  }
}

void PlayerMain::Die(Vector3 blowDirection, float blowForce, engine::Color blowColor,
                     engine::ParticleSystem* blowParticle) {
  // _activeRagdoll must be set here. Dropping the weights lets the blow, not the animation, decide
  // the pose.
  _activeRagdoll->pinWeight = 0;
  _activeRagdoll->muscleWeight = 0.1f;
  if (blowParticle && spineRigidbody) {
    blowParticle->transform().SetParent(&spineRigidbody->transform(), true);
    // Done after the effect becomes a child of the spine, so zero places it right on the spine.
    blowParticle->transform().SetLocalPosition(Vector3(0.0f));
    blowParticle->gameObject().SetActive(true);
  }
  for (auto& ref : _meshRenderers) {
    if (auto* r = ref.Get()) r->material().SetColor(blowColor);
  }
  // All bodies are stopped before the blow, so earlier movement neither adds to it nor weakens it.
  for (auto& body : allRigidbodies_) {
    if (body) body->SetVelocity(Vector3(0.0f));
  }
  if (_upperRigidbodies.size() > 2 && _upperRigidbodies[2]) {
    _upperRigidbodies[2]->AddForce(blowDirection * blowForce, engine::ForceMode::Impulse);
    _upperRigidbodies[2]->AddTorque({0, 0, blowForce}, engine::ForceMode::Impulse);
  }
  StopAll();
  // Dead makes Fart and ManualUpdate return early, so no new fart starts.
  playerState_ = PlayerState::Dead;
  Log::Info("Dead");
}

void PlayerMain::ClearBehavior() {
  StopAll();
  playerState_ = PlayerState::Clear;
}

void PlayerMain::StopAll() {
  // Switches off the whole particle object, unlike EmitterOff, which only lowers its limit.
  if (fartParticle) fartParticle->gameObject().SetActive(false);
  StopPlayingSounds(false);
}

engine::ActiveRagdoll* PlayerMain::ActiveRagdoll() const { return _activeRagdoll.Get(); }
engine::Animator* PlayerMain::Animator() const { return animator.Get(); }
PlayerControlBase* PlayerMain::playerControl() const { return playerControl_.Get(); }

}  // namespace game
