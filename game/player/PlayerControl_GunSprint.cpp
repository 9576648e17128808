/*
 * Turns a tap into a dash to the left or right. JudgeIsAbleToFart fixes the direction once and
 * arms the spin, FartBehavior pushes along that stored direction, and ManualFixedUpdate adds
 * torque until addTorqueForceDuration has passed. LandBehavior sets isLanded_, which decides how
 * the next tap picks its side.
 */
#include "game/player/PlayerControl_GunSprint.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/InputProvider.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(PlayerControl_GunSprint)

void PlayerControl_GunSprint::Reset() {
  BallSetUp();
  isRotate = false;
  isLanded_ = true;
  isKeepPosition = true;
}

bool PlayerControl_GunSprint::JudgeIsAbleToFart() {
  if (!InputIs(static_cast<int>(InputProvider::InputType::MouseDown))) return false;
  PlayerMain* player = Player();
  bool right = true;
  // The first tap after a landing takes its side from the goal. A later tap goes by the first
  // upper body: right when its right axis has a negative x. With no such body, right stays true.
  if (isLanded_) {
    isLanded_ = false;
    right = GoalIsRight();
  } else if (player && !player->UpperRigidbodies().empty() && player->UpperRigidbodies()[0]) {
    right = (player->UpperRigidbodies()[0]->transform().right().x < 0);
  }
  rotateCounter = 0;
  isRotate = true;
  keepPositionCounter = 0;
  isKeepPosition = false;
  fartDirection_ = {right ? 1.0f : -1.0f, 0, 0};
  return true;
}

void PlayerControl_GunSprint::FartBehavior(const PlayerParameter& p) {
  GoLimp(muscleWeight);
  PushUpperBody(fartDirection_, p, forceMode);
}

void PlayerControl_GunSprint::LandBehavior(const PlayerParameter& p) {
  FirmUp(p);
  isKeepPosition = true;
  isLanded_ = true;
}

void PlayerControl_GunSprint::ManualUpdate() {
  PlayerMain* player = Player();
  if (!player || player->isDead()) return;
  if (InputIs(static_cast<int>(InputProvider::InputType::MouseUp)) && isStopOnMouseUp) player->ForceStopFarting();
}

void PlayerControl_GunSprint::ManualFixedUpdate() {
  PlayerMain* player = Player();
  if (!player || player->isDead()) return;
  KeepPosition(false);
  if (!isRotate) return;
  rotateCounter += engine::Time::deltaTime();
  if (rotateCounter < addTorqueForceDuration) {
    // The spin's sign follows the dash: +addTorqueForce about z for right, the negative for left.
    engine::Vector3 torque{0, 0, fartDirection_.x > 0 ? addTorqueForce : -addTorqueForce};
    for (auto& body : player->UpperRigidbodies()) {
      if (body) body->AddTorque(torque, torqueForceMode);
    }
  } else {
    rotateCounter = 0;
    isRotate = false;
  }
}

}  // namespace game
