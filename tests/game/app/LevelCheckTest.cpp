/*
 * Runs the level checker over small tables and levels added as assets and compares the messages it
 * returns. A test adds its level JSON first; CheckTable then adds a table that names those levels,
 * starts the game and checks that table alone. Level texts are assembled from pieces, with a
 * working goal pad as the usual base, so that each case shows just the fault it adds.
 */
#include <gtest/gtest.h>

#include "game/app/LevelCheck.h"
#include "support/GameFixture.h"

namespace game {

namespace {

using gametest::GameTest;

/// A level on the shared base with these "set" members.
std::string OnBase(const std::string& sets) {
  // `sets` is pasted in as raw JSON members, so it must not end in a comma; callers add a member
  // to kPad with a text that begins with one.
  return R"({"template": "Levels/LevelBase", "name": "T", "set": {)" + sets + "}}";
}
const std::string kPad =
    R"("Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": 5, "y": 0.25, "z": 0}}]})";

class LevelCheckTest : public GameTest {
 protected:
  /// Adds a table of `entries` and checks it alone; every message found.
  std::vector<std::string> CheckTable(const std::string& entries, bool goalGame = false) {
    // `entries` is pasted between the brackets as it stands, so the caller supplies quotes and
    // commas, as in "Test/WC", "Test/Pad" for two levels.
    AddAsset("LevelTables/Broken.json", R"({"levelsName": [)" + entries + R"(], "isGoalGame": )" +
                                            (goalGame ? "true" : "false") + "}");
    Start();
    auto result = CheckLevels(scene(), {"Broken"});
    std::vector<std::string> messages;
    for (auto& e : result.errors) {
      // The table is asked for by its short name, but errors carry the full path.
      EXPECT_EQ(e.table, "LevelTables/Broken");
      messages.push_back(e.entry + ": " + e.message);
    }
    return messages;
  }
};

struct BrokenCase {
  // Becomes part of the generated test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* what;
  std::string level;  // the text of Levels/Test/L.json
  bool goalGame;
  const char* expected;  // the one message, as printed after the entry
};

class LevelCheckCases : public LevelCheckTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(LevelCheckCases, ReportsTheFaultOfABrokenCopy) {
  const BrokenCase& c = GetParam();
  AddAsset("Levels/Test/L.json", c.level);
  auto messages = CheckTable(R"("Test/L")", c.goalGame);
  // Exactly one message is allowed, so a case must not trip a second check. That is why cases
  // about something other than the goal still include a pad.
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  // A substring is enough, which lets a case give only the telling part of a long message.
  EXPECT_NE(messages[0].find(c.expected), std::string::npos) << messages[0];
}

// The last two cases leave the stage in different directions, at x 15 and at y -2. In the second
// the misplaced object is the goal itself; it still counts as a goal, so only its position is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Faults, LevelCheckCases,
    ::testing::Values(
        BrokenCase{"UnknownComponent",
                   OnBase(kPad +
                                          R"(, "Gimics": {"children": [{"name": "Odd", "components": [{"type": "Nothing"}]}]})"),
                   false, "Test/L: template error: Levels/Test/L.json: Odd.components[0]: unknown component type \"Nothing\""},
        BrokenCase{"BadSetPath", OnBase(kPad + R"(, "Nowhere/Here": {"active": true})"),
                   false, "Test/L: template error: Levels/Test/L.json: set.Nowhere/Here: no object at this path"},
        BrokenCase{"NoGoal", OnBase(R"("Respawn": {"position": {"x": -8, "y": 0.05, "z": 0}})"), false,
                   "Test/L: no goal: nothing under the clear container clears the level"},
        BrokenCase{"ToiletOutsideAGoalGame",
                   OnBase(R"("Clear": {"children": [{"template": "LevelObjects/ToiletGoal", "name": "WC", "position": {"x": 5, "y": 0, "z": 0}}]})"),
                   false, "no goal: its toilet is hidden because the table is not a goal game"},
        BrokenCase{"OutsideTheWalls",
                   OnBase(kPad +
                                          R"(, "Gimics": {"children": [{"template": "Levels/Parts/Block", "name": "Far", "position": {"x": 15, "y": 1, "z": 0}}]})"),
                   false, "Test/L: \"Far\" at (15, 1, 0) is outside the stage walls"},
        BrokenCase{"BelowTheGround",
                   OnBase(R"("Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": 5, "y": -2, "z": 0}}]})"),
                   false, "Test/L: \"Goal\" at (5, -2, 0) is outside the stage walls"}),
    [](const auto& info) { return std::string(info.param.what); });

// The toilet level is the same text that fails in the cases above; only the goal game flag
// differs. The second entry shows that a pad is accepted in a goal game too.
TEST_F(LevelCheckTest, AToiletIsTheGoalOfAGoalGameAndASoundLevelPasses) {
  AddAsset("Levels/Test/WC.json",
           OnBase(R"("Clear": {"children": [{"template": "LevelObjects/ToiletGoal", "name": "WC", "position": {"x": 5, "y": 0, "z": 0}}]})"));
  AddAsset("Levels/Test/Pad.json", OnBase(kPad));
  EXPECT_TRUE(CheckTable(R"("Test/WC", "Test/Pad")", true).empty());
}

TEST_F(LevelCheckTest, AnEntryThatNamesNoLevelAndAMissingTable) {
  auto messages = CheckTable(R"("Test/Nowhere")");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Test/Nowhere: the table names no level: there is no template \"Levels/Test/Nowhere\"");

  // Uses the game that CheckTable has already started. A table that cannot be found must give an
  // error of its own, not an empty result that would pass.
  auto missing = CheckLevels(scene(), {"LevelTables/NoSuchTable"});
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].table, "LevelTables/NoSuchTable");
  EXPECT_EQ(ReportLevelCheck(missing), 1);
}

}  // namespace

}  // namespace game
