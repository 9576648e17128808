/*
 * Reads and writes the kit's record as JSON text in the preferences store.
 */
#include "kit/data/CpiTestKitSaveData.h"

#include <optional>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "kit/data/SystemServiceStorage.h"

namespace Vexlo::HyperCasual {

CpiTestKitSaveData CpiTestKitSaveData::LoadOrCreate(bool& created) {
  std::optional<CpiTestKitSaveData> record;
  std::string text = engine::Preferences::GetString(kSaveDataKey, "");
  if (!text.empty()) {
    engine::Log::Info("CpiTestKit.SaveData: " + text);
    record = SystemServiceStorage::ReadStoredRecord<CpiTestKitSaveData>(text, "CpiTestKit.LoadSaveData",
                                                                         kBrokenSaveDataKey);
  }
  // True for missing text and also for text that could not be read, so a broken record counts as a
  // new one.
  created = !record;
  if (!record) {
    record.emplace();
    // Stored right away, so the next launch finds a record and reports created as false.
    record->Save();
  }
  return *record;
}

bool CpiTestKitSaveData::Save() const {
  engine::Preferences::SetString(kSaveDataKey, engine::ToJson(*this));
  return engine::Preferences::Save();
}

}  // namespace Vexlo::HyperCasual
