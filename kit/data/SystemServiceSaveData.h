#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// The kit record: everything the kit keeps between launches, with the game's
/// own record as JSON text in userData. The member names and their order are
/// the stored format.
struct SystemServiceSaveData {
  double totalPlayTime = 0;
  bool vibrationEnabled = true;
  bool soundEnabled = true;
  bool testGroupAssigned = false;
  bool reviewRequested = false;
  std::vector<std::string> testGroupValues;
  float urpDpi = 0;
  std::int32_t msaa = 1;
  bool shadowCascadeEnabled = false;
  /// UTC time of the launch that created the record; written once, never read.
  std::string firstOpenTime;
  /// The game's record as JSON text; empty when none is stored.
  std::string userData;
  float prevFps = 0;
  float prevUrpDpi = 0;
  std::int32_t prevMsaa = 0;
  bool prevShadowCascadeEnabled = false;
  float dFpsPerReso = 0;

  SystemServiceSaveData() = default;
  /// A new record; the kit makes them with (defaultUrpDpi, false).
  SystemServiceSaveData(float urpDpi, bool shadowCascadeEnabled) : shadowCascadeEnabled(shadowCascadeEnabled) {
    if (this->urpDpi == 0) this->urpDpi = urpDpi;
  }

  /// Repairs a record read from storage, where missing members read as 0.
  void Verify(float defaultUrpDpi) {
    if (msaa == 0) msaa = 1;
    if (urpDpi == 0) urpDpi = defaultUrpDpi;
  }

  bool operator==(const SystemServiceSaveData&) const = default;

  REFLECT(totalPlayTime, vibrationEnabled, soundEnabled, testGroupAssigned, reviewRequested, testGroupValues, urpDpi,
          msaa, shadowCascadeEnabled, firstOpenTime, userData, prevFps, prevUrpDpi, prevMsaa, prevShadowCascadeEnabled,
          dFpsPerReso)
};

}  // namespace Vexlo::HyperCasual
