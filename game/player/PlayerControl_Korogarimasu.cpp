/*
 * Rolls the body while the pointer is held. JudgeIsAbleToFart picks a start side on the press,
 * FartBehavior pushes by the head's right axis through RollForce, and ManualFixedUpdate adds
 * torque toward the start side. The release in ManualUpdate ends both push and spin.
 */
#include "game/player/PlayerControl_Korogarimasu.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/InputProvider.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(PlayerControl_Korogarimasu)

using Input = InputProvider::InputType;

void PlayerControl_Korogarimasu::Reset() {
  BallSetUp();
  isRotate = false;
  isLanded_ = true;
  isKeepPosition = true;
}

bool PlayerControl_Korogarimasu::JudgeIsAbleToFart() {
  if (!InputIs(static_cast<int>(Input::MouseDown))) return false;
  isRotate = true;
  keepPositionCounter = 0;
  isKeepPosition = false;
  PlayerMain* player = Player();
  if (!player) return true;
  for (auto& body : player->UpperRigidbodies()) {
    if (!body) continue;
    // Sideways speed and spin are dropped so the new roll starts fresh, while the vertical speed
    // is kept.
    body->SetVelocity({0, body->velocity().y, 0});
    body->SetAngularVelocity(engine::Vector3(0.0f));
  }
  // After a landing the goal decides the side; in the air the third body's right axis does. If
  // that body is missing, the previous side stays.
  if (isLanded_) {
    isLanded_ = false;
    startFartDirectionX_ = GoalIsRight() ? -1 : 1;
  } else if (player->UpperRigidbodies().size() > 2 && player->UpperRigidbodies()[2]) {
    startFartDirectionX_ = player->UpperRigidbodies()[2]->transform().right().x > 0 ? -1 : 1;
  }
  return true;
}

// The push opposes (a, b), and x gets addXDirectionForce on top only when that push agrees with
// the start side. With the default 1, a = -0.6 gives 1.6 for side 1 but 0.6 for side -1. A
// negative b adds addYDirectionForce: b = -0.5 gives 10.5, b = 0.5 gives -0.5. Both are then
// scaled by fartForceVector.
engine::Vector3 PlayerControl_Korogarimasu::RollForce(float a, float b, const PlayerParameter& p) const {
  float c;
  if (a < 0 && startFartDirectionX_ > 0) {
    c = addXDirectionForce - a;
  } else {
    c = -a;
    if (a > 0 && startFartDirectionX_ < 0) c -= addXDirectionForce;
  }
  float e = b < 0 ? addYDirectionForce - b : -b;
  return {c * p.fartForceVector.x, e * p.fartForceVector.y, 0};
}

void PlayerControl_Korogarimasu::FartBehavior(const PlayerParameter& p) {
  GoLimp(muscleWeight);
  PlayerMain* player = Player();
  if (!player || player->UpperRigidbodies().size() < 3 || !player->UpperRigidbodies()[2]) return;
  engine::Vector3 right = player->UpperRigidbodies()[2]->transform().right();
  engine::Vector3 force = RollForce(right.x, right.y, p);
  for (auto& body : player->UpperRigidbodies()) {
    if (body) body->AddForce(force, forceMode);
  }
}

void PlayerControl_Korogarimasu::LandBehavior(const PlayerParameter& p) {
  FirmUp(p);
  isLanded_ = true;
  isKeepPosition = true;
}

void PlayerControl_Korogarimasu::ManualUpdate() {
  PlayerMain* player = Player();
  if (!player || player->isDead()) return;
  if (InputIs(static_cast<int>(Input::MouseUp))) {
    // Runs both end steps at once, so a release skips the pause after a fart.
    player->ForceStopFarting();
    isRotate = false;
  }
}

void PlayerControl_Korogarimasu::ManualFixedUpdate() {
  PlayerMain* player = Player();
  if (!player || player->isDead()) return;
  KeepPosition(false);
  if (!isRotate) return;
  // There is no timer here: the same torque is added each step until the release clears isRotate.
  engine::Vector3 torque{0, 0, addTorqueForce * static_cast<float>(startFartDirectionX_)};
  for (auto& body : player->UpperRigidbodies()) {
    if (body) body->AddTorque(torque, torqueForceMode);
  }
  engine::Log::Info(fmt::format("{}AddForce({}, {}, {})", name(), torque.x, torque.y, torque.z));
}

}  // namespace game
