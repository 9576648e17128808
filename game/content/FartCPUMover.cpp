/*
 * Drives a ragdoll character by pushing its upper bodies toward a target. The frame update starts
 * a fart from Wait or Idle, plays its sound and turns the head, while the physics step times the
 * fart, applies the pushes and leads through EndFarting back to Idle, from where the next frame
 * update starts again. The two share myState_ and fartCounter. ManualStart has to run first, as it
 * loads the push parameters and chooses the force mode. Once the FartDieBehavior reports Dead, the
 * cycle stops.
 */
#include "game/content/FartCPUMover.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"
#include "game/sound/SoundPlayer.h"
#include "kit/sound/SoundManager.h"

namespace game {

REGISTER_COMPONENT(FartCPUMover)

using engine::Rigidbody;
using engine::Vector3;

void FartCPUMover::EmitterOn() {
  if (auto* ps = fartParticle.Get()) ps->main.maxParticles = defaultFartMaxParticles;
}

void FartCPUMover::EmitterOff() {
  if (auto* ps = fartParticle.Get()) ps->main.maxParticles = 0;
}

void FartCPUMover::ManualStart() {
  myState_ = CPUState::Wait;
  allRigidbodies.clear();
  for (Rigidbody* body : GetComponentsInChildren<Rigidbody>(true)) allRigidbodies.emplace_back(body);
  engine::ParticleSystem* cloud = fartParticle.Get();
  // The limit must be read before EmitterOff sets it to zero, or EmitterOn would have nothing but
  // zero to restore.
  if (cloud) defaultFartMaxParticles = cloud->main.maxParticles;
  EmitterOff();
  // A kinematic round trip brings the bodies to rest where the level put them.
  for (auto& body : allRigidbodies) body->isKinematic = true;
  for (auto& body : allRigidbodies) body->isKinematic = false;
  if (cloud) {
    cloud->Clear();
    EmitterOff();
    cloud->collision.enabled = true;
    if (cloud->transform().localPosition() != Vector3(0.0f)) cloud->transform().SetLocalPosition(Vector3(0.0f));
  }
  for (engine::SkinnedMeshRenderer* r : GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    _meshRenderers.emplace_back(r);
  }
  engine::Animator* anim = animator.Get();
  if (!anim || !anim->GetBoneTransform(engine::HumanBodyBones::Head)) engine::Log::Error("HeadArmatureNotFound");
  for (auto& body : allRigidbodies) body->isKinematic = false;
  if (anim) {
    // Switched off before it ever ran, the animator would leave the skeleton
    // in its rest pose, arms out, and the ragdoll would hold that pose until
    // its first push: it poses the skeleton once first.
    anim->Advance(0);
    anim->SetEnabled(false);
  }
  ragdoll_ = GetComponent<engine::ActiveRagdoll>();

  // One flag picks both the force mode and the parameter set, so the numbers fit the mode: an
  // acceleration ignores a body's mass, while an impulse changes its speed by force divided by
  // mass.
  pushAsAcceleration_ = LevelServices::FixedTimeStepDivisor() == 60;
  const char* path = pushAsAcceleration_ ? kParameters60 : kParametersOther;
  if (auto asset = engine::Resources::LoadData<PlayerParameterScriptable>(path)) {
    normalParameterScriptable = asset->parameters;
  } else {
    // The mover carries on with the default values of PlayerParameter.
    engine::Log::Error(std::string("FartCPUMover: parameter asset not found: ") + path);
  }
}

void FartCPUMover::ManualUpdate() {
  if (auto* die = _fartDieBehavior.Get(); die && die->myState() == FartDieBehavior::CharacterState::Dead) {
    myState_ = CPUState::Dead;
    if (auto* cloud = fartParticle.Get()) cloud->gameObject().SetActive(false);
    return;
  }
  if (myState_ == CPUState::Dead) return;
  if (myState_ == CPUState::Wait || myState_ == CPUState::Idle) {
    // The state and the counter change together, so the physics step times this fart from zero.
    myState_ = CPUState::Farting;
    fartCounter = 0;
    if (auto* sound = normalSoundPlayer.Get()) playingChannels = sound->Play();
  }
  if (myState_ != CPUState::Wait) HeadTurn();
}

void FartCPUMover::HeadTurn() {
  // As the player does: the face turns to the camera, the crown away from the body.
  if (_upperRigidbodies.size() < 3 || !_upperRigidbodies[2] || !_upperRigidbodies[1]) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  Rigidbody& head = *_upperRigidbodies[2];
  Vector3 toCamera = levelobjects::NormalizedOrZero(camera->transform().position() - head.position());
  Vector3 toBelow = levelobjects::NormalizedOrZero(_upperRigidbodies[1]->position() - head.position());
  // The product is at right angles to both directions, so toCamera can serve as the up vector
  // unchanged. With below at (0, -1, 0) and the camera at (0, 0, -1), forward is (1, 0, 0).
  Vector3 forward = glm::cross(toBelow, toCamera);
  // The product vanishes when the camera lies on the line through the two bodies; the head then
  // keeps its rotation.
  if (glm::dot(forward, forward) < 1e-10f || glm::dot(toCamera, toCamera) < 1e-10f) return;
  head.transform().SetRotation(engine::Math::LookRotation(forward, toCamera));
}

void FartCPUMover::ManualFixedUpdate() {
  if (startDelayCounter < startDelayDuration) {
    startDelayCounter += engine::Time::deltaTime();
    return;
  }
  Fart();
}

void FartCPUMover::Fart() {
  if (myState_ == CPUState::Dead) return;
  fartCounter += engine::Time::deltaTime();
  const PlayerParameter& p = normalParameterScriptable;
  if (myState_ == CPUState::EndFarting) {
    // The counter is not reset when the pushes end, so it is compared with the sum. With a
    // fartDuration of 1 and a stopAddForceDuration of 0.5, pushing ends after 1 second and Idle
    // follows after 1.5.
    if (fartCounter > p.fartDuration + p.stopAddForceDuration) {
      myState_ = CPUState::Idle;
      EmitterOff();
      if (playingChannels) {
        if (auto* sound = LevelServices::SoundManager()) {
          for (int channel : *playingChannels) sound->StopSe(channel, 0.1f);
        }
        playingChannels->clear();
      }
    }
    return;
  }
  if (myState_ != CPUState::Farting) return;
  EmitterOn();
  // Until now the pin held the rival up in its pose; in flight its muscles
  // alone keep its shape, and the pin would hold it where it stood.
  if (auto* ragdoll = ragdoll_.Get()) ragdoll->pinWeight = 0;
  // The player's spine is only a fallback: a target that is already set stays, and while none is
  // found the search repeats in the next pushing step.
  if (!followTarget) {
    PlayerMain* player = LevelServices::Player();
    if (player && player->spineRigidbody) followTarget = &player->spineRigidbody->transform();
  }
  Rigidbody* head = _upperRigidbodies.size() > 2 ? _upperRigidbodies[2].Get() : nullptr;
  Vector3 d(0.0f);
  if (auto* target = followTarget.Get(); target && head) {
    d = levelobjects::NormalizedOrZero(target->position() - head->position());
  }
  headRotateDirection = d;
  if (head && d != Vector3(0.0f)) head->transform().SetUp(d);
  engine::ForceMode mode = pushAsAcceleration_ ? engine::ForceMode::Acceleration : engine::ForceMode::Impulse;
  // addYForce is added whatever the aim, so with no direction it is the only push left. With d
  // (0.6, 0.8, 0), a fartForce of 10 and an addYForce of 2, the force is (6, 10, 0).
  Vector3 force(d.x * p.fartForce, p.addYForce + d.y * p.fartForce, d.z * p.fartForce);
  for (auto& body : _upperRigidbodies) {
    if (auto* b = body.Get()) b->AddForce(force, mode);
  }
  // Tested after the push, so the step that passes the duration still pushes.
  if (fartCounter > p.fartDuration) {
    EmitterOff();
    myState_ = CPUState::EndFarting;
  }
}

}  // namespace game
