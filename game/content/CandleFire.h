#pragma once
#include "engine/core/GameObject.h"

namespace game {

/// Marks a candle's flame in a level; it has no behaviour of its own.
class CandleFire : public engine::Component {};

}  // namespace game
