/*
 * Turns a swipe into one push. ManualUpdate stores where the press began, JudgeIsAbleToFart takes
 * the direction from there to the release point, and FartBehavior spends it once.
 */
#include "game/player/PlayerControl_LazyJump.h"

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/framework/InputProvider.h"

namespace game {

REGISTER_COMPONENT(PlayerControl_LazyJump)

namespace {
engine::Vector3 PointerScreenPosition() {
  engine::Vector2 p = engine::Input::mousePosition();
  return {p.x, p.y, 0};
}
}  // namespace

void PlayerControl_LazyJump::ManualUpdate() {
  if (InputIs(static_cast<int>(InputProvider::InputType::MouseDown))) firstInput_ = PointerScreenPosition();
}

bool PlayerControl_LazyJump::JudgeIsAbleToFart() {
  if (!InputIs(static_cast<int>(InputProvider::InputType::MouseUp))) return false;
  // The swipe in screen pixels is used as a world direction: up-right pushes up-right.
  headRotateDirection_ = NormalizedOrZero(PointerScreenPosition() - firstInput_);
  isFarted_ = false;
  return true;
}

void PlayerControl_LazyJump::FartBehavior(const PlayerParameter& p) {
  // PlayerMain calls this in each physics step of a fart, so the flag keeps it to a single push.
  if (isFarted_) return;
  isFarted_ = true;
  // Stored back, so headRotateDirection() reports the turned direction.
  headRotateDirection_ = UpperBodyTurn(headRotateDirection_);
  GoLimp(0.1f);
  PushUpperBody(headRotateDirection_, p, forceMode);
}

}  // namespace game
