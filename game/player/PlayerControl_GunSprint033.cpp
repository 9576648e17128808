/*
 * Aims in slow motion while the pointer is held and fires on release. ManualUpdate starts and ends
 * the slow motion and shows the arrow, JudgeIsAbleToFart stores the direction and clears
 * isFarted_, and FartBehavior spends that one push once the slow motion is off. ManualFixedUpdate
 * then feeds the spin for a short time.
 */
#include "game/player/PlayerControl_GunSprint033.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"
#include "game/framework/UIHandler.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(PlayerControl_GunSprint033)

using Input = InputProvider::InputType;

void PlayerControl_GunSprint033::Reset() {
  BallSetUp();
  isRotate = false;
  isKeepPosition = true;
}

void PlayerControl_GunSprint033::ManualUpdate() {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  if (InputIs(static_cast<int>(Input::MouseDown))) {
    gm->SlowDownPhysics(slowDownPhysicsVelocityMultiplier, SlowDownPhysicsTorqueMultiplier);
  }
  if (InputIs(static_cast<int>(Input::MouseHold))) {
    gm->ResetSlowDownPhysicsCounter();
    if (gm->uiHandler()) gm->uiHandler()->SetArrow();
  }
  if (InputIs(static_cast<int>(Input::MouseUp)) && gm->isSlowingDownPhysics()) {
    gm->ForceFinishSlowDownPhysics();
    if (gm->uiHandler()) gm->uiHandler()->UnSetArrow();
  }
}

bool PlayerControl_GunSprint033::JudgeIsAbleToFart() {
  if (!InputIs(static_cast<int>(Input::MouseUp))) return false;
  keepPositionCounter = 0;
  isKeepPosition = false;
  isFarted_ = false;
  rotateCounter = 0;
  isRotate = true;
  PlayerMain* player = Player();
  // Without a spine body the direction is zero, so the push comes from addYForce alone.
  fartDirection_ = player && player->spineRigidbody ? -player->spineRigidbody->transform().right() : engine::Vector3(0.0f);
  return true;
}

void PlayerControl_GunSprint033::FartBehavior(const PlayerParameter& p) {
  GameManager* gm = GameManager::instance();
  // Returning before isFarted_ is set keeps the push pending during slow motion, and a later
  // physics step can still fire it.
  if (isFarted_ || (gm && gm->isSlowingDownPhysics())) return;
  isFarted_ = true;
  GoLimp(muscleWeight);
  const engine::Vector3& d = fartDirection_;
  engine::Vector3 f{d.x * p.fartForce, p.addYForce + d.y * p.fartForce, d.z * p.fartForce};
  // Only a downward result is scaled. With d.y = -1, fartForce 10 and addYForce 2, y is -8, and
  // the default multiplier makes it -4.
  if (f.y < 0) f.y *= yDownMultiplier;
  PlayerMain* player = Player();
  if (!player) return;
  for (auto& body : player->UpperRigidbodies()) {
    if (!body) continue;
    // Clearing the velocity first lets the push start from rest, whatever the fall speed was.
    body->SetVelocity(engine::Vector3(0.0f));
    body->AddForce(f, forceMode);
  }
}

void PlayerControl_GunSprint033::LandBehavior(const PlayerParameter& p) {
  FirmUp(p);
  isRotate = false;
  isKeepPosition = true;
}

void PlayerControl_GunSprint033::ManualFixedUpdate() {
  PlayerMain* player = Player();
  if (!player || player->isDead()) return;
  KeepPosition(true);
  GameManager* gm = GameManager::instance();
  if ((gm && gm->isSlowingDownPhysics()) || !isRotate) return;
  rotateCounter += engine::Time::deltaTime();
  if (rotateCounter < addTorqueForceDuration) {
    for (auto& body : player->UpperRigidbodies()) {
      if (!body) continue;
      // Strengthens the spin the body already has: one turning purely about z at -3 gives n.z = -1
      // and so a torque of -addTorqueForce.
      engine::Vector3 n = NormalizedOrZero(body->angularVelocity());
      body->AddTorque({0, 0, n.z * addTorqueForce}, torqueForceMode);
    }
  } else {
    rotateCounter = 0;
    isRotate = false;
  }
}

}  // namespace game
