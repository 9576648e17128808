/*
 * Checks how the game's test declarations become stored group values and how those are read back.
 * CreateEntries declares the tests, InitializeAbTests draws a value for each slot into the save
 * data, and FetchAssigned turns strings such as "Se_9" into typed members. Position matters
 * throughout: four tests occupy five slots, and slot 2 stays empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "game/abtest/AbTests.h"
#include "kit/abtest/DrawingFixture.h"
#include "kit/data/KitTestSupport.h"
#include "kit/data/SystemServiceStorage.h"

namespace game {

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using Values = std::vector<std::string>;

using kittest::Drawing;

TEST_F(Drawing, TheGamesTableFillsFiveSlots) {
  AbTests tests;
  storage.InitializeAbTests(tests.CreateEntries());
  const auto& stored = storage.saveData->testGroupValues;
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0], "Se_9");
  EXPECT_EQ(stored[1], "LevelTable_32c");
  EXPECT_EQ(stored[2], "");
  EXPECT_EQ(stored[3], "Fart_15");
  // Combo is the one test here whose draw can land on either of two values, so both are accepted.
  EXPECT_TRUE(stored[4] == "Combo_0" || stored[4] == "Combo_23") << stored[4];
  EXPECT_TRUE(storage.saveData->testGroupAssigned);
  // Written at once.
  auto onDisk = engine::FromJson<SystemServiceSaveData>(
      engine::Preferences::GetString(SystemServiceStorage::kSaveDataKey));
  // Compared with the text in preferences, not the record in memory, so a draw that was never
  // saved fails here.
  EXPECT_EQ(onDisk.testGroupValues, stored);
}

// The list is taken before the draw and must still see it, so it cannot work from a snapshot of
// the values. The fallback of -1 shows that the 9 comes from the draw.
TEST_F(Drawing, AValueListHandedOutEarlierSeesTheDraw) {
  auto list = storage.GetAbTestValueList();
  AbTests tests;
  auto entries = tests.CreateEntries();
  EXPECT_FALSE(list.HasTestGroupValue(&tests.entries.At("Se")));
  storage.InitializeAbTests(entries);
  EXPECT_EQ(list.GetTestGroupIntValue(&tests.entries.At("Se"), -1), 9);
}

TEST(GameAbTests, ReadsTheDrawnValues) {
  kittest::LogCapture log;
  AbTests tests;
  tests.CreateEntries();
  tests.FetchAssigned(AbTestValueList::Of({"Se_9", "LevelTable_32c", "", "Fart_15", "Combo_23"}));
  EXPECT_EQ(tests.SeVersion, 9);
  EXPECT_EQ(tests.LevelTable, "32c");
  EXPECT_EQ(tests.Fart, "15");
  EXPECT_EQ(tests.Combo, 23);
}

// Only two slots are stored, so Fart and Combo lie past the end of the list and fall back to "15"
// and 0. The stored "Se_6" is kept even though a new draw would give 9.
TEST(GameAbTests, UndrawnTestsTakeTheirFirstDeclaredValue) {
  kittest::LogCapture log;
  AbTests tests;
  tests.CreateEntries();
  // An install from before the Fart and Combo tests existed.
  tests.FetchAssigned(AbTestValueList::Of({"Se_6", "LevelTable_25"}));
  EXPECT_EQ(tests.SeVersion, 6);
  EXPECT_EQ(tests.LevelTable, "25");
  EXPECT_EQ(tests.Fart, "15");
  EXPECT_EQ(tests.Combo, 0);
}

TEST(GameAbTests, DeclaresItsTestsInOrder) {
  kittest::LogCapture log;
  AbTests tests;
  auto active = tests.CreateEntries();
  std::vector<std::string> declared;
  for (auto& e : tests.entries) declared.push_back(e->prefix);
  EXPECT_EQ(declared, (Values{"Se", "LevelTable", "Fart", "Combo"}));
  EXPECT_EQ(active.size(), 5u);
  EXPECT_EQ(tests.entries.At("Combo").values, (Values{"0", "23"}));
  // The empty slot still prints its number, which keeps the printed numbers equal to the positions
  // in the stored list.
  EXPECT_EQ(log.Count("[Active AB Tests]\n0\tSe\n1\tLevelTable\n2\t\n3\tFart\n4\tCombo", LogLevel::Information), 1);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 0);
}

}  // namespace

}  // namespace game
