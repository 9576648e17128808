#include "game/player/PlayerControlBase.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/player/PlayerMain.h"
#include "game/player/Sensors.h"

namespace game {

using engine::Rigidbody;
using engine::Vector3;

PlayerMain* PlayerControlBase::Player() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->playerMain.Get() : nullptr;
}

InputProvider* PlayerControlBase::Input() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->inputProvider() : nullptr;
}

bool PlayerControlBase::InputIs(int inputType) {
  InputProvider* input = Input();
  return input && static_cast<int>(input->inputType()) == inputType;
}

engine::Transform* PlayerControlBase::Goal() {
  GameManager* gm = GameManager::instance();
  LevelPrefab* level = gm && gm->LevelManager() ? gm->LevelManager()->currentLevel() : nullptr;
  return level ? level->GoalTransform() : nullptr;
}

Vector3 PlayerControlBase::NormalizedOrZero(const Vector3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector3(0.0f);
}

void PlayerControlBase::PushUpperBody(const Vector3& d, const PlayerParameter& p, engine::ForceMode mode) const {
  PlayerMain* player = Player();
  if (!player) return;
  Vector3 force{d.x * p.fartForce, p.addYForce + d.y * p.fartForce, d.z * p.fartForce};
  force = player->AlongWalls(force);
  for (auto& body : player->UpperRigidbodies()) {
    if (body) body->AddForce(force, mode);
  }
}

void PlayerControlBase::GoLimp(float muscleWeight) {
  PlayerMain* player = Player();
  if (!player || !player->ActiveRagdoll()) return;
  player->ActiveRagdoll()->pinWeight = 0;
  player->ActiveRagdoll()->muscleWeight = muscleWeight;
}

void PlayerControlBase::FirmUp(const PlayerParameter& p) {
  PlayerMain* player = Player();
  if (!player || !player->ActiveRagdoll()) return;
  player->ActiveRagdoll()->pinWeight = p.pinWeight;
  player->ActiveRagdoll()->muscleWeight = p.muscleWeight;
}

Vector3 PlayerControlBase::UpperBodyTurn(Vector3 currentDirection) {
  PlayerMain* player = Player();
  InputProvider* input = Input();
  if (!player || !input || input->inputType() != InputProvider::InputType::MouseHold) return currentDirection;
  auto& upper = player->UpperRigidbodies();
  if (upper.size() < 3 || !upper[2]) return currentDirection;
  Vector3 h = upper[2]->position();
  Vector3 w = input->worldInputPosition();
  Vector3 d = NormalizedOrZero({w.x - h.x, w.y - h.y, 0});
  for (auto& body : upper) {
    if (!body) continue;
    engine::Quaternion r = body->rotation();
    engine::Quaternion q = engine::Math::FromToRotation(r * engine::Math::Right, -d);
    body->SetRotation(engine::Math::Lerp(r, q * r, 0.1f));
  }
  GoLimp(0.1f);
  return d;
}

void PlayerControlBase::ExtrapolatedSetUp() {
  PlayerMain* player = Player();
  if (!player) return;
  const std::vector<engine::Ref<Rigidbody>>* lists[] = {&player->UpperRigidbodies(), &player->hands, &player->feet};
  for (auto* list : lists) {
    for (auto& body : *list) {
      if (body) body->interpolation = engine::RigidbodyInterpolation::Extrapolate;
    }
  }
}

void BallControlBase::BallSetUp() {
  PlayerMain* player = Player();
  if (!player) return;
  engine::GameObject& character = player->gameObject();
  // The character is turned in place, not switched off and on around the
  // turn: switching it off drops its joints, and they come back with the
  // turned pose as their rest pose, which the muscles then fight without
  // end (the body races from wall to wall). Stopping every body gives the
  // clean start the switch was for.
  character.transform().SetLocalEulerAngles({0, 180, 0});
  auto& upper = player->UpperRigidbodies();
  for (Rigidbody* body : character.GetComponentsInChildren<Rigidbody>(true)) {
    body->SetVelocity(Vector3(0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
    body->interpolation = engine::RigidbodyInterpolation::Extrapolate;
    for (auto& u : upper) {
      if (u.Get() == body) body->constraints = upperBodyConstraints;
    }
  }
  if (!player->spineRigidbody || _sphereCollider.empty()) return;
  auto ball = engine::Instantiate(scene(), _sphereCollider.path, &player->spineRigidbody->gameObject());
  if (!ball.root) return;
  ball.root->transform().SetLocalScale(Vector3(sphereColliderScale));
  for (engine::Collider* c : ball.root->GetComponentsInChildren<engine::Collider>(true)) c->material = physicMaterial;
  // A ball that comes down rolling lies on its sphere with its feet in the
  // air: only the sphere's own sensor tells that it has landed.
  for (LandDetector* sensor : ball.root->GetComponentsInChildren<LandDetector>(true)) {
    player->_landDetectors.emplace_back(sensor);
  }
  // The ball wraps the whole body: against its own limbs it would push them
  // off the joints and the character would fly apart.
  for (Rigidbody* body : character.GetComponentsInChildren<Rigidbody>(true)) {
    if (body != player->spineRigidbody.Get()) engine::Physics::IgnoreCollision(*player->spineRigidbody, *body);
  }
}

bool BallControlBase::GoalIsRight() {
  engine::Transform* goal = Goal();
  PlayerMain* player = Player();
  if (!goal || !player) return false;
  // The character's root stays where the level placed it while the ragdoll
  // rolls away; where the spine is tells where the character really is.
  float x = player->spineRigidbody ? player->spineRigidbody->position().x : player->transform().position().x;
  return goal->position().x > x;
}

void BallControlBase::KeepPosition(bool capRise) {
  if (!isKeepPosition) return;
  keepPositionCounter += engine::Time::deltaTime();
  if (keepPositionCounter < keepPositionDuration) {
    PlayerMain* player = Player();
    if (!player) return;
    for (auto& body : player->UpperRigidbodies()) {
      if (!body) continue;
      float vy = body->velocity().y;
      body->SetVelocity({0, capRise ? std::min(vy, 2.0f) : vy, 0});
    }
  } else {
    keepPositionCounter = 0;
    isKeepPosition = false;
  }
}

}  // namespace game
