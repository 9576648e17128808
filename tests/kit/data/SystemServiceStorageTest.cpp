/*
 * Tests the save record from first launch to reset, and the install time and build version read
 * beside it. The record tests use a real preferences file in a temporary folder: they change a
 * storage object, save, reopen the store from disk, then parse the text or load it into a second
 * storage object. Reopening replaces the shared store, so a value that was set but not flushed
 * does not count as saved. The game's own record travels as JSON text inside the save record's
 * userData, with its own key for text that could not be read whole. A reset is accepted only once
 * the A/B entries have been set.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Preferences.h"
#include "engine/core/Resources.h"
#include "kit/abtest/AbTestEntry.h"
#include "kit/analytics/Analytics.h"
#include "kit/data/KitTestSupport.h"
#include "kit/data/SystemServiceStorage.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using engine::Preferences;
using kittest::KitEngine;
using kittest::LogCapture;

// Spelled out here, not taken from the class, so that a changed key, with which stored records
// would no longer be found, fails these tests.
constexpr const char* kKey = "Vexlo.HyperCasual.SystemService.SaveData";

/// A game record like the game's progress record: numbers, a list, text.
struct GameRecord {
  int levelIndex = 0;
  float money = 0;
  std::vector<int> upgrades;
  std::string name = "fresh";
  bool operator==(const GameRecord&) const = default;
  REFLECT(levelIndex, money, upgrades, name)
};

// The null in the middle is a slot without a test, yet it counts: three group values are stored.
// Slot 0 has a single candidate, so its result is fixed at Se_9; slot 2 may draw either of two, so
// the reset test names only the first.
AbTestsBase::ActiveEntries TwoTests() {
  return {std::make_shared<const AbTestEntry>(0, "Se", std::vector<std::string>{"9"}), nullptr,
          std::make_shared<const AbTestEntry>(2, "Combo", std::vector<std::string>{"0", "23"})};
}

// The engine is declared before the log capture, so its start-up lines are not counted, and the
// capture unsubscribes before the engine is destroyed.
class StoredRecord : public ::testing::Test {
 protected:
  /// What the next launch reads: the store as it is on disk.
  void Restart() { Preferences::Open(kit.PreferencesFile()); }
  // The fallback text tells a key that was never written from one holding an empty string. This
  // has the side effect of Restart(): later reads and writes in the test go to the reopened store.
  std::string OnDisk() {
    Restart();
    return Preferences::GetString(kKey, "<none>");
  }

  KitEngine kit;
  LogCapture log;
  SystemServiceStorage storage;
};

TEST_F(StoredRecord, FirstLaunchCreatesADefaultRecordAndReportsTheInstallTime) {
  Analytics analytics;
  EXPECT_TRUE(storage.LoadSaveData(&analytics));
  ASSERT_TRUE(storage.saveData);
  const auto& r = *storage.saveData;
  EXPECT_TRUE(r.vibrationEnabled);
  EXPECT_TRUE(r.soundEnabled);
  EXPECT_EQ(r.msaa, 1);
  EXPECT_EQ(r.urpDpi, 250.0f);
  EXPECT_FALSE(r.testGroupAssigned);
  EXPECT_TRUE(r.testGroupValues.empty());
  EXPECT_FALSE(r.firstOpenTime.empty());
  // Count compares whole lines, so this also says that nothing follows the prefix when no text was
  // stored.
  EXPECT_EQ(log.Count("SaveData: ", LogLevel::Information), 1);

  ASSERT_EQ(analytics.eventQueue.size(), 1u);
  const auto& event = analytics.eventQueue.front();
  EXPECT_EQ(event.CustomName(), "vx_first_open");
  ASSERT_EQ(event.Parameters().size(), 1u);
  EXPECT_EQ(event.Parameters()[0].CustomName(), "install_time");
  EXPECT_EQ(event.Parameters()[0].ValueType(), Analytics::ValueType::Int);
  // The assets folder exists, so the install has a real date.
  EXPECT_GT(event.Parameters()[0].IntValue(), 0);
  EXPECT_LT(event.Parameters()[0].IntValue(), SystemServiceStorage::kNoInstallTime);

  // Not written by the load; the drawing of the groups writes it.
  EXPECT_EQ(OnDisk(), "<none>");
  // OnDisk() has just reopened the store, but the record lives in the storage object, so drawing
  // the groups can still write it complete.
  storage.InitializeAbTests(TwoTests());
  auto stored = engine::FromJson<SystemServiceSaveData>(OnDisk());
  EXPECT_EQ(stored, *storage.saveData);
}

// The expected order is not alphabetical, so this holds only while the JSON type keeps members in
// insertion order. Moving, renaming or adding a member of the record changes the stored text and
// must be matched here.
TEST_F(StoredRecord, TheStoredTextHasEveryMemberInItsOrder) {
  storage.LoadSaveData(nullptr);
  ASSERT_TRUE(storage.Save());
  auto json = engine::Json::parse(OnDisk());
  std::vector<std::string> members;
  for (auto& [name, value] : json.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"totalPlayTime", "vibrationEnabled", "soundEnabled",
                                               "testGroupAssigned", "reviewRequested", "testGroupValues", "urpDpi",
                                               "msaa", "shadowCascadeEnabled", "firstOpenTime", "userData", "prevFps",
                                               "prevUrpDpi", "prevMsaa", "prevShadowCascadeEnabled", "dFpsPerReso"}));
}

TEST_F(StoredRecord, ReadsBackEqualAfterARestart) {
  storage.LoadSaveData(nullptr);
  auto& r = *storage.saveData;
  r.totalPlayTime = 1234.5678901;
  r.vibrationEnabled = false;
  r.soundEnabled = false;
  r.testGroupAssigned = true;
  r.reviewRequested = true;
  // The empty value between two filled ones must keep its place, since the position in the list is
  // the number of the test.
  r.testGroupValues = {"Se_9", "", "Combo_23"};
  r.urpDpi = 187.25f;
  r.msaa = 4;
  r.shadowCascadeEnabled = true;
  r.userData = R"({"levelIndex":3})";
  r.prevFps = 58.5f;
  r.prevUrpDpi = 200;
  r.prevMsaa = 2;
  r.prevShadowCascadeEnabled = true;
  r.dFpsPerReso = -0.125f;
  // Copied before the save, so that anything Save() changed in the record it writes would show in
  // the comparison.
  SystemServiceSaveData before = r;
  ASSERT_TRUE(storage.Save());

  Restart();
  SystemServiceStorage next;
  EXPECT_FALSE(next.LoadSaveData(nullptr));
  EXPECT_EQ(*next.saveData, before);
}

struct StoredTextCase {
  const char* name;
  const char* text;
  // Expects a brand-new record, which goes with one queued event and one Exception line.
  bool firstLaunch;
  // True also for a record that was only repaired: a bad member costs its own value, but the whole
  // original text is kept.
  bool keptAside;
  int msaa;
  float urpDpi;
  bool vibration;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const StoredTextCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class StoredText : public StoredRecord, public ::testing::WithParamInterface<StoredTextCase> {};

TEST_P(StoredText, IsReadRepairedOrReplaced) {
  const auto& c = GetParam();
  Preferences::SetString(kKey, c.text);
  Analytics analytics;
  EXPECT_EQ(storage.LoadSaveData(&analytics), c.firstLaunch);
  EXPECT_EQ(storage.saveData->msaa, c.msaa);
  EXPECT_EQ(storage.saveData->urpDpi, c.urpDpi);
  EXPECT_EQ(storage.saveData->vibrationEnabled, c.vibration);
  EXPECT_EQ(analytics.eventQueue.size(), c.firstLaunch ? 1u : 0u);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), c.firstLaunch ? 1 : 0);
  // Text that could not be read whole is kept where it can be recovered.
  EXPECT_EQ(Preferences::GetString(SystemServiceStorage::kBrokenSaveDataKey, "<none>"),
            c.keptAside ? std::string(c.text) : std::string("<none>"));
}

// Readable text is used, with zero msaa and urpDpi replaced by 1 and 250 and nothing kept aside.
// Text that is no JSON object gives a new record. An object with a bad member keeps the rest:
// "two", or 5.3e65, which is valid JSON but far beyond an int, gives msaa 1 while urpDpi stays
// 180.5. The names become test name suffixes, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredText,
    ::testing::Values(StoredTextCase{"EmptyObject", "{}", false, false, 1, 250, true},
                      StoredTextCase{"ZeroMsaaAndDpi", R"({"msaa":0,"urpDpi":0})", false, false, 1, 250, true},
                      StoredTextCase{"KeptAsStored", R"({"msaa":4,"urpDpi":180.5,"vibrationEnabled":false})", false,
                                     false, 4, 180.5f, false},
                      StoredTextCase{"UnknownMembersIgnored", R"({"msaa":2,"somethingNew":[1,2]})", false, false, 2,
                                     250, true},
                      StoredTextCase{"NotJson", "SaveData!", true, true, 1, 250, true},
                      StoredTextCase{"Truncated", R"({"msaa":2,"urpD)", true, true, 1, 250, true},
                      StoredTextCase{"NotAnObject", "[1,2,3]", true, true, 1, 250, true},
                      StoredTextCase{"Null", "null", true, true, 1, 250, true},
                      StoredTextCase{"WrongKindTakesItsDefault", R"({"msaa":"two","urpDpi":180.5,"vibrationEnabled":false})",
                                     false, true, 1, 180.5f, false},
                      StoredTextCase{"OutOfRangeTakesItsDefault", R"({"msaa":5.3e65,"urpDpi":180.5})", false, true, 1,
                                     180.5f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredRecord, UnreadableTextIsOverwrittenByTheFirstSave) {
  Preferences::SetString(kKey, "garbage");
  storage.LoadSaveData(nullptr);
  ASSERT_TRUE(storage.Save());
  auto stored = engine::FromJson<SystemServiceSaveData>(OnDisk());
  EXPECT_EQ(stored, *storage.saveData);
  // Read after OnDisk() reopened the store, so the copy kept aside must have reached the file too.
  EXPECT_EQ(Preferences::GetString(SystemServiceStorage::kBrokenSaveDataKey), "garbage");
}

TEST_F(StoredRecord, GameRecordRoundTripsThroughARestart) {
  storage.LoadSaveData(nullptr);
  EXPECT_FALSE(storage.HasUserData());
  EXPECT_EQ(storage.LoadUserData<GameRecord>(), GameRecord{});

  GameRecord progress{7, 1234.5f, {1, 2, 3}, "ragdoll \xe3\x81\x8a"};
  ASSERT_TRUE(storage.SaveUserData(progress));
  EXPECT_TRUE(storage.HasUserData());

  Restart();
  SystemServiceStorage next;
  next.LoadSaveData(nullptr);
  EXPECT_TRUE(next.HasUserData());
  EXPECT_EQ(next.LoadUserData<GameRecord>(), progress);
}

TEST_F(StoredRecord, BrokenGameRecordGivesAFreshOneAndIsKeptAside) {
  storage.LoadSaveData(nullptr);
  storage.saveData->userData = R"({"levelIndex":7,)";
  EXPECT_EQ(storage.LoadUserData<GameRecord>(), GameRecord{});
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 1);
  EXPECT_EQ(Preferences::GetString(SystemServiceStorage::kBrokenUserDataKey), R"({"levelIndex":7,)");
}

TEST_F(StoredRecord, AWrongMemberOfTheGameRecordTakesItsDefaultAndTheRestIsKept) {
  storage.LoadSaveData(nullptr);
  const char* text = R"({"levelIndex":7,"money":"lots","upgrades":[1,"x",3],"name":"kept"})";
  storage.saveData->userData = text;
  // One bad element costs the whole list: [1,"x",3] becomes empty, not {1, 3}. The text in money
  // becomes 0, while levelIndex 7 and the name are kept.
  EXPECT_EQ(storage.LoadUserData<GameRecord>(), (GameRecord{7, 0, {}, "kept"}));
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 0);
  EXPECT_TRUE(log.AnyContaining("money", LogLevel::Warning));
  EXPECT_TRUE(log.AnyContaining("upgrades", LogLevel::Warning));
  EXPECT_FALSE(log.AnyContaining("levelIndex", LogLevel::Warning));
  EXPECT_EQ(Preferences::GetString(SystemServiceStorage::kBrokenUserDataKey), text);
}

TEST_F(StoredRecord, GameRecordThatCannotBeWrittenAsJsonIsRefused) {
  storage.LoadSaveData(nullptr);
  ASSERT_TRUE(storage.SaveUserData(GameRecord{1, 2, {}, "ok"}));
  // The good record is the baseline: the refused save must leave both the file and the record in
  // memory as they were.
  std::string stored = OnDisk();

  // Not UTF-8: the JSON writer refuses it.
  EXPECT_FALSE(storage.SaveUserData(GameRecord{2, 3, {}, "bad \xff\xfe"}));
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 1);
  EXPECT_EQ(OnDisk(), stored);
  EXPECT_EQ(storage.LoadUserData<GameRecord>().levelIndex, 1);
}

TEST_F(StoredRecord, AFailedFlushIsNotReportedAsSaved) {
  storage.LoadSaveData(nullptr);
  // A regular file where the store's folder should be: nothing can be written.
  std::ofstream(kit.dir.path() / "blocker") << "x";
  Preferences::Open(kit.dir.path() / "blocker" / "preferences.json");
  // The record is loaded, so the refusal comes from the write and not from a missing record.
  EXPECT_FALSE(storage.Save());
  EXPECT_FALSE(storage.SaveUserData(GameRecord{}));
}

TEST_F(StoredRecord, ResetWritesAFreshRecordOnceThenRefusesEveryWrite) {
  storage.LoadSaveData(nullptr);
  // ResetSaveData() draws the groups again from these entries and refuses to run without them, so
  // the test sets the field itself.
  storage.lastSetAbTestEntries = TwoTests();
  storage.InitializeAbTests(*storage.lastSetAbTestEntries);
  storage.saveData->totalPlayTime = 999;
  ASSERT_TRUE(storage.SaveUserData(GameRecord{5, 50, {}, "progress"}));

  storage.ResetSaveData();
  EXPECT_TRUE(storage.onceSaveDataReseted);
  EXPECT_EQ(log.Count("SaveData has been reseted. REBOOT APPLICATION.", LogLevel::Warning), 1);
  auto fresh = engine::FromJson<SystemServiceSaveData>(OnDisk());
  EXPECT_EQ(fresh.totalPlayTime, 0);
  EXPECT_TRUE(fresh.userData.empty());
  EXPECT_TRUE(fresh.testGroupAssigned);
  EXPECT_EQ(fresh.testGroupValues.size(), 3u);
  EXPECT_EQ(fresh.testGroupValues[0], "Se_9");
  // A reset record differs here from a first-launch one, whose firstOpenTime is filled by
  // LoadSaveData().
  EXPECT_TRUE(fresh.firstOpenTime.empty());
  std::string freshText = OnDisk();

  const std::string refusal = "SaveData has been reseted. REBOOT APPLICATION. Save() is ignored.";
  log.Clear();
  // The running game still holds its old progress; none of it may reach storage.
  EXPECT_TRUE(storage.SaveUserData(GameRecord{6, 60, {}, "old game"}));
  // Save() reports the refusal, whereas SaveUserData() above returned true although nothing was
  // written. Together with the second Save() that makes the three refusal lines counted below.
  EXPECT_FALSE(storage.Save());
  storage.saveData->vibrationEnabled = false;
  EXPECT_FALSE(storage.Save());
  EXPECT_EQ(log.Count(refusal, LogLevel::Error), 3);
  EXPECT_EQ(OnDisk(), freshText);

  SystemServiceStorage next;
  next.LoadSaveData(nullptr);
  EXPECT_FALSE(next.HasUserData());
  EXPECT_EQ(next.LoadUserData<GameRecord>(), GameRecord{});
}

TEST_F(StoredRecord, ResetBeforeTheStartIsRefused) {
  storage.LoadSaveData(nullptr);
  storage.saveData->totalPlayTime = 5;
  storage.ResetSaveData();
  EXPECT_EQ(log.Count("No AB TestEntries Set. ResetSaveData() is ignored.", LogLevel::Error), 1);
  // The refusal must leave no half-done reset: the flag stays false, the record keeps its play
  // time and saving still works.
  EXPECT_FALSE(storage.onceSaveDataReseted);
  EXPECT_EQ(storage.saveData->totalPlayTime, 5);
  EXPECT_TRUE(storage.Save());
}

// LoadSaveData() is not called, so there is no record yet and these calls have to answer without
// one: false, a default record or no value.
TEST_F(StoredRecord, OperationsBeforeTheRecordExistDoNoHarm) {
  EXPECT_FALSE(storage.HasUserData());
  EXPECT_EQ(storage.LoadUserData<GameRecord>(), GameRecord{});
  EXPECT_FALSE(storage.SaveUserData(GameRecord{}));
  EXPECT_FALSE(storage.Save());
  EXPECT_FALSE(storage.GetAbTestValueList().GetTestGroupRawValue(0));
  EXPECT_EQ(OnDisk(), "<none>");
}

// --- install time

class InstallTime : public ::testing::Test {
 protected:
  // Cut to whole seconds before scaling, like the stamps it is compared with: 12.7 s gives
  // 12,000,000. Both count from 1970, the epoch of system_clock.
  static std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() *
           1'000'000;
  }
  kittest::TempDir dir;
  LogCapture log;
};

TEST_F(InstallTime, AFolderIsDatedInWholeSecondsSince1970) {
  auto folder = dir.path() / "installed";
  std::filesystem::create_directory(folder);
  std::int64_t stamp = SystemServiceStorage::GetDirectoryCreateTimestamp(folder);
  EXPECT_EQ(stamp % 1'000'000, 0);
  // The stamp was taken first, so a second boundary passing in between can only make the current
  // time larger.
  EXPECT_LE(stamp, NowMicros());
  EXPECT_GE(stamp, NowMicros() - 60'000'000);
  EXPECT_EQ(log.Count("GetDirectoryCreateTimestamp : " + folder.string(), LogLevel::Information), 1);
  EXPECT_TRUE(log.AnyContaining(" -> " + std::to_string(stamp), LogLevel::Information));
}

// Zero means no date and has to be left out of any search for the earliest one, where it would
// beat every real date.
TEST_F(InstallTime, WhatIsNotAFolderCountsZero) {
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_EQ(SystemServiceStorage::GetDirectoryCreateTimestamp(dir.path() / "missing"), 0);
  EXPECT_EQ(SystemServiceStorage::GetDirectoryCreateTimestamp(dir.path() / "file"), 0);
  EXPECT_EQ(SystemServiceStorage::GetDirectoryCreateTimestamp(""), 0);
}

// A folder passed in is considered together with its parent, so passing data also brings in app.
TEST_F(InstallTime, TheEarliestReadableFolderWins) {
  auto data = dir.path() / "app" / "data";
  std::filesystem::create_directories(data);
  std::int64_t expected = SystemServiceStorage::GetDirectoryCreateTimestamp(dir.path() / "app");
  ASSERT_NE(expected, 0);
  // The streaming-assets folder and its parent are missing: they contribute nothing.
  std::int64_t stamp = SystemServiceStorage::GetInstallTimestamp({data, dir.path() / "gone" / "streaming"});
  EXPECT_EQ(stamp, std::min(expected, SystemServiceStorage::GetDirectoryCreateTimestamp(data)));
}

// With no date to take the minimum of, the result is the largest value, which cannot be mistaken
// for a real date.
TEST_F(InstallTime, NoFolderAtAllGivesTheLargestValue) {
  EXPECT_EQ(SystemServiceStorage::GetInstallTimestamp({dir.path() / "a" / "b", dir.path() / "c" / "d"}),
            std::numeric_limits<std::int64_t>::max());
}

// --- build version

struct BuildVersionCase {
  const char* name;
  const char* text;  // null: no resource
  int expected;
};
void PrintTo(const BuildVersionCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class BuildVersion : public ::testing::TestWithParam<BuildVersionCase> {};

TEST_P(BuildVersion, IsTheResourceNumberOrZero) {
  kittest::TempDir assets;
  LogCapture log;
  // The resource root is shared by the whole process, so it is remembered here and put back right
  // after the load, before the check.
  auto previous = engine::Resources::Root();
  std::filesystem::create_directories(assets.path() / "Vexlo");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // load. An empty text still creates a file, unlike the null case.
  if (GetParam().text) std::ofstream(assets.path() / "Vexlo" / "buildVersion.txt") << GetParam().text;
  engine::Resources::SetRoot(assets.path());
  SystemServiceStorage storage;
  storage.LoadBuildVersion();
  engine::Resources::SetRoot(previous);
  EXPECT_EQ(storage.BuildVersion, GetParam().expected);
}

// White space around the number is accepted, so " 1203\n" gives 1203, but v12 gives 0 rather than
// 12.
INSTANTIATE_TEST_SUITE_P(Cases, BuildVersion,
                         ::testing::Values(BuildVersionCase{"Number", "42", 42},
                                           BuildVersionCase{"WithLineFeed", " 1203\n", 1203},
                                           BuildVersionCase{"NotANumber", "v12", 0},
                                           BuildVersionCase{"Empty", "", 0},
                                           BuildVersionCase{"Missing", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
