#pragma once

namespace game {

/// Which gesture the control guide shows.
enum class ControlType { None = 0, HoldAndMove = 1, TapAndHold = 2, Tap = 3, Swipe = 4 };

}  // namespace game
