/*
 * Farts only while the pointer is held, turning the upper body and pushing it along the direction
 * kept from the last successful turn.
 */
#include "game/player/PlayerControl19a.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/InputProvider.h"

namespace game {

REGISTER_COMPONENT(PlayerControl19a)

bool PlayerControl19a::JudgeIsAbleToFart() { return InputIs(static_cast<int>(InputProvider::InputType::MouseHold)); }

void PlayerControl19a::FartBehavior(const PlayerParameter& p) {
  headRotateDirection_ = UpperBodyTurn(headRotateDirection_);
  // UpperBodyTurn loosens the muscles only if it gets past its early returns.
  GoLimp(0.1f);
  PushUpperBody(headRotateDirection_, p, forceMode);
  engine::Log::Info(fmt::format("{}AddForce{}", name(), p.fartForce));
}

}  // namespace game
