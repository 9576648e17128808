#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// The CPI test kit's own small record, stored under its own key.
struct CpiTestKitSaveData {
  static constexpr const char* kSaveDataKey = "Vexlo.HyperCasual.CpiTestKit.SaveData";
  static constexpr const char* kBrokenSaveDataKey = "Vexlo.HyperCasual.CpiTestKit.SaveData.broken";

  double totalPlayTime = 0;
  std::int32_t levelIndex = 0;

  /// The stored record, or a new one (both fields 0) that is written at once;
  /// `created` tells which. Unreadable stored text is logged and kept aside.
  static CpiTestKitSaveData LoadOrCreate(bool& created);
  /// Writes the record and flushes the store.
  bool Save() const;

  bool operator==(const CpiTestKitSaveData&) const = default;
  REFLECT(totalPlayTime, levelIndex)
};

}  // namespace Vexlo::HyperCasual
