/*
 * Checks the stored progress record and the upgrade tables as plain values, with no scene or
 * running game. The record tests pass JSON text through engine::FromJson and engine::ToJson and
 * compare single members, since the member names are the storage format. The table test fills an
 * OutGameStates in memory and asks it for entries by the levels held in a SaveData. The tests
 * share nothing but the constant kStored.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Reflection.h"
#include "game/framework/OutGameStates.h"
#include "game/framework/SaveData.h"

namespace game {

namespace {

// A record as an earlier build stored it: these member names are the format.
constexpr const char* kStored = R"({"levelIndex": 23, "money": 640, "fartforceLevel": 2, "fartIntervalLevel": 1,
  "fartRangeLevel": 4, "playerParameter": {"addYForcePermanent": 0.01, "addYForce": 70, "fartForce": 190,
  "fartForceVector": {"x": 60, "y": 40, "z": 0}, "fartDuration": 0.4, "stopAddForceDuration": 0.14,
  "fartStartSpeed": 7.2, "fartSize": {"x": 0.6, "y": 1.06}, "pinWeight": 1, "muscleWeight": 1, "mass": 4,
  "drag": 0.4}})";

TEST(SaveDataRecord, ReadsARecordStoredByAnEarlierBuild) {
  SaveData record = engine::FromJson<SaveData>(kStored);
  EXPECT_EQ(record.levelIndex, 23);
  EXPECT_EQ(record.money, 640);
  EXPECT_EQ(record.fartforceLevel, 2);
  EXPECT_EQ(record.fartIntervalLevel, 1);
  EXPECT_EQ(record.fartRangeLevel, 4);
  ASSERT_TRUE(record.playerParameter);
  EXPECT_FLOAT_EQ(record.playerParameter->fartForce, 190);
  EXPECT_FLOAT_EQ(record.playerParameter->stopAddForceDuration, 0.14f);
  EXPECT_FLOAT_EQ(record.playerParameter->fartSize.y, 1.06f);
  EXPECT_FLOAT_EQ(record.playerParameter->fartForceVector.x, 60);
  // And writes it back as it was.
  EXPECT_EQ(nlohmann::json::parse(engine::ToJson(record)), nlohmann::json::parse(kStored));
}

TEST(SaveDataRecord, AFreshRecordHasNoParametersAndReadsBackWithout) {
  SaveData fresh;
  std::string text = engine::ToJson(fresh);
  auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["money"], 0);
  SaveData back = engine::FromJson<SaveData>(text);
  EXPECT_FALSE(back.playerParameter) << "absent parameters must read back absent, so the base set is used";
  // Here the key is missing from the text altogether, whatever ToJson writes for unset parameters
  // above.
  EXPECT_FALSE(engine::FromJson<SaveData>(R"({"levelIndex": 3})").playerParameter);
}

TEST(SaveDataRecord, MemberNamesAreCaseSensitive) {
  // Force with a lower-case f, unlike the other two.
  SaveData record = engine::FromJson<SaveData>(R"({"fartForceLevel": 3, "FartIntervalLevel": 2, "fartRangeLevel": 1})");
  // The key in the text has a capital F and the member has not, so the 3 is dropped and the level
  // stays 0. The third key matches exactly and is read, which shows that the text itself was
  // accepted.
  EXPECT_EQ(record.fartforceLevel, 0);
  EXPECT_EQ(record.fartIntervalLevel, 0);
  EXPECT_EQ(record.fartRangeLevel, 1);
}

struct EntryCase {
  int level;
  int expectedPrice;
};

TEST(OutGameStatesTables, CoinsFollowTheLevelAndUpgradesStopAtTheLastEntry) {
  OutGameStates table;
  for (int i = 0; i < 4; ++i) table.levelAndCoins.push_back({i + 1, 10 * (i + 1)});
  for (int i = 0; i < 5; ++i) {
    ParameterLevelAndParameters entry;
    // The three prices lie in separate ranges, so a lookup that reads the wrong column cannot give
    // the expected number.
    entry.forceSpend = 100 * (i + 1);
    entry.speedSpend = 1000 + i;
    entry.rangeSpend = 2000 + i;
    table.parameterLevelAndParametersList.push_back(entry);
  }
  EXPECT_EQ(table.ParametersCount(), 5);
  EXPECT_EQ(table.currentLevelAndCoin(0).value, 10);
  EXPECT_EQ(table.currentLevelAndCoin(3).value, 40);
  EXPECT_EQ(table.currentLevelAndCoin(5).count, 4) << "past the end: the last entry";

  // Upgrade levels do not wrap: level 7 of a five-entry table is its last entry, not entry 2.
  const EntryCase cases[] = {{0, 100}, {4, 500}, {5, 500}, {7, 500}};
  for (const EntryCase& c : cases) {
    SaveData save;
    save.fartforceLevel = c.level;
    // Held at 1 while the other two levels vary: the speed price must stay 1000 + 1 whatever they
    // are.
    save.fartIntervalLevel = 1;
    save.fartRangeLevel = c.level;
    EXPECT_EQ(table.currentForceData(save).forceSpend, c.expectedPrice) << "level " << c.level;
    EXPECT_EQ(table.currentSpeedData(save).speedSpend, 1001) << "each upgrade by its own level";
    // Level 7 is held to index 4, giving 2000 + 4 = 2004, the same price as level 4.
    EXPECT_EQ(table.currentRangeData(save).rangeSpend, 2000 + std::min(c.level, 4));
  }
}

}  // namespace

}  // namespace game
