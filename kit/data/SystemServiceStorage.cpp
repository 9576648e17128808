/*
 * Keeps the kit record as one JSON text in the preferences store and in memory as saveData.
 * LoadSaveData comes first, since saving and drawing groups are refused without a record; changes
 * are made in memory, and WriteRecord then stores the whole record. ResetSaveData swaps in a fresh
 * record, writes it once and sets a flag that stops later writes in WriteRecord. The rest reads
 * the build number from a resource and dates the install from folder times, with fixed fallback
 * values when that fails.
 */
#include "kit/data/SystemServiceStorage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "kit/analytics/Analytics.h"

namespace Vexlo::HyperCasual {
namespace fs = std::filesystem;
namespace {

std::string UtcText(std::int64_t secondsSinceEpoch) {
  std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  // gmtime_r fails when the year does not fit std::tm; the plain second count is returned then.
  // Second 0 gives "1970-01-01 00:00:00 UTC".
  if (!gmtime_r(&t, &parts)) return std::to_string(secondsSinceEpoch) + "s";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// A folder's own parent, also when the path ends with a separator.
fs::path ParentOf(const fs::path& folder) {
  fs::path p = folder.lexically_normal();
  // "/a/b/" has no filename, and its parent_path is "/a/b", the folder itself; this step drops the
  // separator so that the return gives "/a".
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
  return p.parent_path();
}

}  // namespace

bool SystemServiceStorage::LoadSaveData(Analytics* analytics) {
  std::string text = engine::Preferences::GetString(kSaveDataKey, "");
  engine::Log::Info("SaveData: " + text);
  std::shared_ptr<SaveData> record;
  if (!text.empty()) {
    if (auto read = ReadStoredRecord<SaveData>(text, "SystemService.LoadSaveData", kBrokenSaveDataKey)) {
      record = std::make_shared<SaveData>(std::move(*read));
    }
  }
  if (record) {
    record->Verify(defaultUrpDpi);
    saveData = std::move(record);
    return false;
  }
  // Stored text that cannot be read at all ends here too, so it counts as a first launch and sends
  // the event. Until something saves, the next launch comes here again.
  saveData = std::make_shared<SaveData>(defaultUrpDpi, false);
  saveData->firstOpenTime = NowUtcText();
  if (analytics) {
    analytics->AddEvent("vx_first_open", {Analytics::Param("install_time", GetInstallTimestamp())});
  }
  return true;
}

bool SystemServiceStorage::Save() { return WriteRecord() == WriteResult::Written; }

// Blocked is kept apart from Failed because callers differ: Save returns false for both, while
// SaveUserData counts a blocked write as done.
SystemServiceStorage::WriteResult SystemServiceStorage::WriteRecord() {
  if (onceSaveDataReseted) {
    engine::Log::Error("SaveData has been reseted. REBOOT APPLICATION. Save() is ignored.");
    return WriteResult::Blocked;
  }
  if (!saveData) {
    engine::Log::Error("SystemService.Save(): there is no kit record yet; nothing is written");
    return WriteResult::Failed;
  }
  try {
    engine::Preferences::SetString(kSaveDataKey, engine::ToJson(*saveData));
  } catch (...) {
    engine::ReportCurrentException(nullptr, "SystemService.Save");
    return WriteResult::Failed;
  }
  return engine::Preferences::Save() ? WriteResult::Written : WriteResult::Failed;
}

void SystemServiceStorage::RequireRecord(const char* operation) const {
  if (!saveData) throw std::logic_error(std::string("SystemService.") + operation + "(): there is no kit record yet");
}

void SystemServiceStorage::ResetSaveData() {
  if (!lastSetAbTestEntries) {
    engine::Log::Error("No AB TestEntries Set. ResetSaveData() is ignored.");
    return;
  }
  // The block is lifted first, or the Save inside InitializeAbTests would be refused; this also
  // lets a second reset in one run work. It is set again only after that write.
  onceSaveDataReseted = false;
  saveData = std::make_shared<SaveData>(defaultUrpDpi, false);
  InitializeAbTests(*lastSetAbTestEntries);
  engine::Log::Warning("SaveData has been reseted. REBOOT APPLICATION.");
  onceSaveDataReseted = true;
}

void SystemServiceStorage::InitializeAbTests(const AbTestsBase::ActiveEntries& entries) {
  if (!saveData) {
    engine::Log::Error("SystemService.InitializeAbTests(): there is no kit record yet; no groups are drawn");
    return;
  }
  for (auto& entry : entries) {
    if (entry) InitializeAbTest(*entry);
  }
  // Set and saved once after the loop, so all draws go to storage together in one write.
  saveData->testGroupAssigned = true;
  Save();
}

void SystemServiceStorage::InitializeAbTest(const AbTestEntry& entry) {
  if (entry.values.empty()) {
    engine::Log::Error(fmt::format("SystemService.InitializeAbTest(): Entry has no value. index={} prefix={}",
                                   entry.index, entry.prefix));
    return;
  }
  if (entry.index < 0) return;
  auto& list = saveData->testGroupValues;
  auto slot = static_cast<std::size_t>(entry.index);
  // With prefix "btn" and values {"a", "b"}, a draw of 1 gives "btn_b". At index 3 in an empty
  // list the list grows to 4, and slots 0 to 2 stay empty.
  int drawn = engine::Random::Range(0, static_cast<int>(entry.values.size()));
  std::string value = entry.prefix + "_" + entry.values[static_cast<std::size_t>(drawn)];
  // Into the test's own slot: appending would misplace it in a list that
  // already holds slots beyond this index.
  if (list.size() <= slot) list.resize(slot + 1);
  list[slot] = std::move(value);
}

AbTestValueList SystemServiceStorage::GetAbTestValueList() const {
  if (!saveData) return AbTestValueList(nullptr);
  // This shared_ptr points at the vector but owns the whole record, so the view stays valid after
  // ResetSaveData replaces saveData; it then still shows the old record's groups.
  return AbTestValueList(AbTestValueList::Values(saveData, &saveData->testGroupValues));
}

void SystemServiceStorage::LoadBuildVersion() { BuildVersion = ReadBuildVersion(); }

int SystemServiceStorage::ReadBuildVersion() {
  auto text = engine::Resources::LoadText(kBuildVersionResource);
  if (!text) {
    engine::Log::Error(std::string("no build number at ") + kBuildVersionResource + "; the build counts as 0");
    return 0;
  }
  std::string_view digits = *text;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!digits.empty() && blank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && blank(digits.back())) digits.remove_suffix(1);
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole trimmed text must be a number that fits int: "42" with a newline gives 42, while
  // "42a", an empty text or an overflow gives 0.
  if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
  return value;
}

SystemServiceStorage::InstallFolders SystemServiceStorage::DefaultInstallFolders() {
  return {engine::Resources::Root(), engine::Resources::Root()};
}

std::int64_t SystemServiceStorage::GetInstallTimestamp() { return GetInstallTimestamp(DefaultInstallFolders()); }

std::int64_t SystemServiceStorage::GetInstallTimestamp(const InstallFolders& folders) {
  std::int64_t smallest = kNoInstallTime;
  try {
    const fs::path candidates[] = {ParentOf(folders.dataPath), ParentOf(folders.streamingAssetsPath),
                                   folders.dataPath, folders.streamingAssetsPath};
    for (auto& folder : candidates) {
      std::int64_t stamp = GetDirectoryCreateTimestamp(folder);
      // 0 means no time could be read and must be left out, or it would win as the minimum.
      if (stamp != 0) smallest = std::min(smallest, stamp);
    }
  } catch (...) {
    engine::ReportCurrentException(nullptr, "SystemService.GetInstallTimestamp");
  }
  return smallest;
}

std::int64_t SystemServiceStorage::GetDirectoryCreateTimestamp(const fs::path& path) {
  engine::Log::Info("GetDirectoryCreateTimestamp : " + path.string());
  std::int64_t result = 0;
  try {
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, so a folder that
    // is not there gives 0 with no error report.
    if (path.empty() || !fs::is_directory(path, ec)) return 0;
#ifdef __EMSCRIPTEN__
    // The browser's file system keeps no birth time; the last change stands in.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot read the times of " + path.string());
    }
    const struct timespec& stamp = info.st_mtim;
#else
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot read the times of " + path.string());
    }
    // Not every file system keeps a birth time; the last change is the best stand-in then.
    const auto& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
#endif
    std::int64_t seconds = stamp.tv_sec;
    // tv_nsec counts upward even before 1970: -1.5 s is stored as -2 s plus 500,000,000 ns, and
    // the added 1 gives -1.
    if (seconds < 0 && stamp.tv_nsec > 0) seconds += 1;  // whole seconds toward zero
    constexpr std::int64_t kMicros = 1'000'000;
    // Checked before multiplying, since signed overflow is undefined. 1,700,000,000 s becomes
    // 1,700,000,000,000,000.
    if (seconds > std::numeric_limits<std::int64_t>::max() / kMicros ||
        seconds < std::numeric_limits<std::int64_t>::min() / kMicros) {
      return 0;
    }
    result = seconds * kMicros;
    engine::Log::Info(fmt::format("\t{} -> {}", UtcText(stamp.tv_sec), result));
  } catch (...) {
    engine::ReportCurrentException(nullptr, "SystemService.GetDirectoryCreateTimestamp");
  }
  return result;
}

std::string SystemServiceStorage::NowUtcText() {
  auto now = std::chrono::system_clock::now();
  return UtcText(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

}  // namespace Vexlo::HyperCasual
