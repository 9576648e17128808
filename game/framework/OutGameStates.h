#pragma once
#include <vector>

#include "engine/core/Reflection.h"

namespace game {

struct levelAndCoin {
  int count = 0;
  int value = 0;
  REFLECT(count, value)
};

/// Entry i applies to an upgrade standing at level i.
struct ParameterLevelAndParameters {
  float addForceValue = 0;
  int forceSpend = 0;
  float addSpeedValue = 0;
  int speedSpend = 0;
  float addRangeValue = 0;
  engine::Vector2 addSizeValue{0, 0};
  int rangeSpend = 0;
  REFLECT(addForceValue, forceSpend, addSpeedValue, speedSpend, addRangeValue, addSizeValue, rangeSpend)
};

struct SaveData;

/// The numbers of the game between levels: start money, coins per level, upgrade prices and gains.
struct OutGameStates {
  int defaultMoney = 1000;
  std::vector<levelAndCoin> levelAndCoins;
  std::vector<ParameterLevelAndParameters> parameterLevelAndParametersList;
  REFLECT(defaultMoney, levelAndCoins, parameterLevelAndParametersList)

  int DefaultMoney() const { return defaultMoney; }
  int ParametersCount() const { return static_cast<int>(parameterLevelAndParametersList.size()); }
  /// The entry at the level index (the last one past the end); a zero entry for an empty table.
  levelAndCoin currentLevelAndCoin(int normalizedLevelIndex) const;
  ParameterLevelAndParameters currentForceData(const SaveData& save) const;
  ParameterLevelAndParameters currentSpeedData(const SaveData& save) const;
  ParameterLevelAndParameters currentRangeData(const SaveData& save) const;
  ParameterLevelAndParameters EntryAt(int level) const;
};

}  // namespace game
