/*
 * Checks that LoadOrCreate returns the stored record, or writes a default one when there is none
 * or its text cannot be parsed, and tells the caller which case it was.
 */
#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "kit/data/CpiTestKitSaveData.h"
#include "kit/data/KitTestSupport.h"

namespace {
using Vexlo::HyperCasual::CpiTestKitSaveData;
using engine::Preferences;

TEST(CpiTestKitSaveData, IsCreatedAndWrittenAtOnceThenReadBack) {
  kittest::KitEngine kit;
  kittest::LogCapture log;
  bool created = false;
  auto record = CpiTestKitSaveData::LoadOrCreate(created);
  EXPECT_TRUE(created);
  EXPECT_EQ(record, CpiTestKitSaveData{});

  // Opening the file again makes the following read show what reached the disk.
  Preferences::Open(kit.PreferencesFile());
  EXPECT_EQ(Preferences::GetString(CpiTestKitSaveData::kSaveDataKey), R"({"totalPlayTime":0.0,"levelIndex":0})");

  // 61.25 is exact in binary, so the record can be compared for equality after the trip through
  // text.
  record.totalPlayTime = 61.25;
  record.levelIndex = 3;
  ASSERT_TRUE(record.Save());
  Preferences::Open(kit.PreferencesFile());
  auto again = CpiTestKitSaveData::LoadOrCreate(created);
  // The flag still holds true from the first call, so LoadOrCreate has to write false itself.
  EXPECT_FALSE(created);
  EXPECT_EQ(again, record);
}

TEST(CpiTestKitSaveData, UnreadableTextCountsAsAFirstLaunch) {
  kittest::KitEngine kit(false);
  kittest::LogCapture log;
  Preferences::SetString(CpiTestKitSaveData::kSaveDataKey, "{broken");
  bool created = false;
  EXPECT_EQ(CpiTestKitSaveData::LoadOrCreate(created), CpiTestKitSaveData{});
  EXPECT_TRUE(created);
  EXPECT_EQ(log.CountAt(engine::LogLevel::Exception), 1);
  // The unreadable text is kept under a second key before the default record replaces it.
  EXPECT_EQ(Preferences::GetString(CpiTestKitSaveData::kBrokenSaveDataKey), "{broken");
}

}  // namespace
