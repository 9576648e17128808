#pragma once
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Reflection.h"
#include "kit/abtest/AbTestValueList.h"
#include "kit/abtest/AbTestsBase.h"
#include "kit/data/SystemServiceSaveData.h"

namespace Vexlo::HyperCasual {

class Analytics;

/// The system service's stored state: the kit record in memory, its one way
/// to storage (Save), the game's record inside it, the A/B groups drawn into
/// it, and the reset that blocks all later writes. The system service derives
/// from this, so these are its own operations.
class SystemServiceStorage {
 public:
  using SaveData = SystemServiceSaveData;

  static constexpr const char* kSaveDataKey = "Vexlo.HyperCasual.SystemService.SaveData";
  /// Where unreadable stored text is kept before the next save replaces it.
  static constexpr const char* kBrokenSaveDataKey = "Vexlo.HyperCasual.SystemService.SaveData.broken";
  static constexpr const char* kBrokenUserDataKey = "Vexlo.HyperCasual.SystemService.SaveData.userData.broken";
  static constexpr const char* kBuildVersionResource = "Vexlo/buildVersion";
  static constexpr std::int64_t kNoInstallTime = std::numeric_limits<std::int64_t>::max();

  /// The folders whose creation times date the install.
  struct InstallFolders {
    std::filesystem::path dataPath;
    std::filesystem::path streamingAssetsPath;
  };

  virtual ~SystemServiceStorage() = default;

  /// The resolution settings' default dpi, for new and repaired records.
  float defaultUrpDpi = 250;
  /// The kit record; null only before LoadSaveData.
  std::shared_ptr<SaveData> saveData;
  /// Set by a reset: every later Save of this run is refused.
  bool onceSaveDataReseted = false;
  /// The entries the start was given, to draw the groups again on a reset.
  std::optional<AbTestsBase::ActiveEntries> lastSetAbTestEntries;
  /// From the resource "Vexlo/buildVersion"; 0 when missing or not a number.
  int BuildVersion = 0;

  /// Loads the stored kit record, or creates one and reports the first launch
  /// ("vx_first_open" with "install_time") to `analytics` when it is given.
  /// The new record is not written here. Returns true for a first launch.
  bool LoadSaveData(Analytics* analytics);

  /// Writes the whole kit record and flushes the store, unless a reset
  /// blocked writes. True when the record reached storage.
  bool Save();

  /// The game's record from userData, or a new default T when none is stored
  /// or the stored text cannot be read (the text is then kept aside).
  template <engine::Reflected T>
  T LoadUserData() {
    std::optional<T> result;
    if (saveData && !saveData->userData.empty()) {
      result = ReadStoredRecord<T>(saveData->userData, "SystemService.LoadUserData", kBrokenUserDataKey);
    }
    if (!result) result.emplace();
    return std::move(*result);
  }

  /// Reads a stored record member by member: a member that does not read
  /// takes its default with a warning naming it. Empty when the text is not a
  /// JSON object at all. Either way the text is kept under `brokenKey` for
  /// recovery, since the next save replaces it.
  template <engine::Reflected T>
  static std::optional<T> ReadStoredRecord(const std::string& text, const char* operation, const char* brokenKey) {
    T record{};
    try {
      auto problems = engine::FromJsonKeepingValid(text, record);
      if (problems.empty()) return record;
      for (auto& problem : problems) {
        engine::Log::Warning(std::string(operation) + ": member " + problem + "; it takes its default");
      }
    } catch (...) {
      engine::ReportCurrentException(nullptr, operation);
      engine::Preferences::SetString(brokenKey, text);
      return std::nullopt;
    }
    engine::Preferences::SetString(brokenKey, text);
    return record;
  }

  /// Stores `data` as JSON text in userData and saves. False when it cannot be
  /// serialised or the store could not be written; a save refused after a
  /// reset still counts as done.
  template <engine::Reflected T>
  bool SaveUserData(const T& data) {
    try {
      std::string text = engine::ToJson(data);
      RequireRecord("SaveUserData");
      saveData->userData = std::move(text);
      return WriteRecord() != WriteResult::Failed;
    } catch (...) {
      engine::ReportCurrentException(nullptr, "SystemService.SaveUserData");
      return false;
    }
  }

  bool HasUserData() const { return saveData && !saveData->userData.empty(); }

  /// Replaces the record by a fresh one with newly drawn groups, writes it
  /// once, then blocks writes until the process ends.
  void ResetSaveData();

  /// Draws one value of every active test into testGroupValues, marks the
  /// groups assigned and saves.
  void InitializeAbTests(const AbTestsBase::ActiveEntries& entries);

  /// A view of the record's testGroupValues that follows later draws.
  AbTestValueList GetAbTestValueList() const;

  /// Reads BuildVersion from its resource.
  void LoadBuildVersion();
  static int ReadBuildVersion();

  /// Microseconds since 1970 of the earliest creation time among the install
  /// folders and their parents; kNoInstallTime when none can be read.
  static std::int64_t GetInstallTimestamp();
  static std::int64_t GetInstallTimestamp(const InstallFolders& folders);
  /// Creation time of a folder (birth time where the file system keeps one,
  /// else the last modification) in whole seconds since 1970, times 10^6; 0
  /// when no folder is there or it cannot be read.
  static std::int64_t GetDirectoryCreateTimestamp(const std::filesystem::path& path);
  /// The installed assets folder stands for both the data folder and the
  /// streaming-assets folder of a phone install.
  static InstallFolders DefaultInstallFolders();

  /// The current UTC time as the record's firstOpenTime text.
  static std::string NowUtcText();

 private:
  enum class WriteResult { Written, Blocked, Failed };
  WriteResult WriteRecord();
  void InitializeAbTest(const AbTestEntry& entry);
  void RequireRecord(const char* operation) const;
};

}  // namespace Vexlo::HyperCasual
