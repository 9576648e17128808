#pragma once
#include "engine/core/Reflection.h"

namespace game {

/// How long the game lets a device stay offline: ads pay for the game, so
/// past this many seconds without a network the next interstitial check
/// blocks play with the connection window until the network is back.
struct NoConnectionSettings {
  /// Whole seconds offline before the window may show.
  float torrelanceSeconds = 3;
  REFLECT(torrelanceSeconds)
};

}  // namespace game
