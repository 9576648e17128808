/*
 * Looks up rows of the coin and upgrade tables, holding the index inside the table so that a level
 * beyond the last row keeps using the last one.
 */
#include "game/framework/OutGameStates.h"

#include <algorithm>

#include "game/framework/SaveData.h"

namespace game {

levelAndCoin OutGameStates::currentLevelAndCoin(int normalizedLevelIndex) const {
  if (levelAndCoins.empty()) return {};
  int i = std::clamp(normalizedLevelIndex, 0, static_cast<int>(levelAndCoins.size()) - 1);
  return levelAndCoins[static_cast<std::size_t>(i)];
}

ParameterLevelAndParameters OutGameStates::EntryAt(int level) const {
  // std::clamp needs low <= high, and an empty table would make high -1, so this test comes first.
  // With five rows, level 7 reads row 4 and level -1 reads row 0.
  if (parameterLevelAndParametersList.empty()) return {};
  int i = std::clamp(level, 0, ParametersCount() - 1);
  return parameterLevelAndParametersList[static_cast<std::size_t>(i)];
}

ParameterLevelAndParameters OutGameStates::currentForceData(const SaveData& save) const {
  return EntryAt(save.fartforceLevel);
}
ParameterLevelAndParameters OutGameStates::currentSpeedData(const SaveData& save) const {
  return EntryAt(save.fartIntervalLevel);
}
ParameterLevelAndParameters OutGameStates::currentRangeData(const SaveData& save) const {
  return EntryAt(save.fartRangeLevel);
}

}  // namespace game
