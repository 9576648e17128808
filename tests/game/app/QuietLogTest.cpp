#include <gtest/gtest.h>

#include <map>

#include "support/GameFixture.h"

namespace game {

namespace {

using gametest::GameTest;

class QuietLogTest : public GameTest, public ::testing::WithParamInterface<const char*> {};

// A warning has to mean something: the traces of an ordinary play (each
// push, each hold over the guide, each level start) belong below it.
TEST_P(QuietLogTest, APlayThroughLevelsWarnsOfNothing) {
  Run run;
  run.levelTable = GetParam();
  run.autoplay = true;
  Start(run);
  Frames(900);
  std::map<std::string, int> warned;
  for (const Line& line : lines) {
    if (line.level != engine::LogLevel::Information) ++warned[line.text];
  }
  // The traces are still there for the log file and the debug tools.
  EXPECT_GT(CountLogged("LevelStarted"), 0);
  EXPECT_GT(CountLogged("CantShowControlUIWhileHolding"), 0) << "the autoplayer never held the pointer; the run shows little";
  EXPECT_TRUE(warned.empty()) << ::testing::PrintToString(warned);
}

INSTANTIATE_TEST_SUITE_P(Tables, QuietLogTest, ::testing::Values("32c", "Korogarimasu", "showcase"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

}  // namespace game
