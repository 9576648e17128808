#pragma once
#include <memory>

#include "engine/core/Reflection.h"
#include "game/player/PlayerParameter.h"

namespace game {

/// The player's progress. Member names are the stored format, letter for letter.
struct SaveData {
  int levelIndex = 0;
  int money = 0;
  int fartforceLevel = 0;
  int fartIntervalLevel = 0;
  int fartRangeLevel = 0;
  /// Absent (null) until the parameters are first stored.
  std::shared_ptr<PlayerParameter> playerParameter;
  REFLECT(levelIndex, money, fartforceLevel, fartIntervalLevel, fartRangeLevel, playerParameter)
};

}  // namespace game
