#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// Whole runs as the app plays them headless: the pointer from a timed input
/// script, the result frames from the game state and the run's report.
class ScriptRunTest : public GameTest {
 protected:
  void StartWithScript(const std::string& table, const std::string& script) {
    Run run;
    run.levelTable = table;
    run.beforeFirstFrame = [this, script] {
      std::vector<std::string> errors;
      engine().GetSystem<engine::InputSystem>()->SetScript(engine::InputScript::Parse(script, errors));
      ASSERT_TRUE(errors.empty());
    };
    Start(run);
  }
  // Hold up and to the right of the character from frame 5 to frame 100.
  static constexpr const char* kJumpRight = R"([{"frame": 5, "type": "press", "x": 1000, "y": 1500},
                                                 {"frame": 100, "type": "release"}])";
};

TEST_F(ScriptRunTest, AHoldTowardTheGoalClearsTheFirstLevel) {
  // The first tutorial level seen through the base's camera, for which the script's press point was chosen.
  auto level = engine::Resources::LoadJson("Levels/Tutorial/Level1");
  ASSERT_TRUE(level);
  (*level)["set"].erase("Camera");
  AddAsset("Levels/Test/Level1.json", level->dump());
  AddAsset("LevelTables/Scripted.json", R"({"levelsName": ["Test/Level1", "Tutorial/Level2"], "controlType": 1})");
  StartWithScript("Scripted", kJumpRight);
  Frames(600);

  // Load, play, clear, three seconds of result, the next level.
  long long playing = FrameOf(State::Playing, 2);
  long long complete = FrameOf(State::Complete);
  long long change = FrameOf(State::ChangeLevel, complete);
  long long next = FrameOf(State::Playing, change);
  EXPECT_EQ(playing, 4);
  ASSERT_GT(complete, 100) << "the character needs the whole hold to get there";
  EXPECT_LT(complete, 300);
  EXPECT_GE(change - complete, 180);
  EXPECT_LE(change - complete, 181);
  EXPECT_EQ(next - change, 2);
  EXPECT_EQ(FrameOf(State::GameOver), -1);
  EXPECT_EQ(CurrentLevelName(), "Level2");
  EXPECT_EQ(StoredProgress()["levelIndex"], 1);

  const auto& report = engine().report();
  ASSERT_TRUE(report.contains("levels"));
  ASSERT_EQ(report["levels"].size(), 1u);
  EXPECT_EQ(report["levels"][0]["result"], "clear");
  EXPECT_EQ(report["levels"][0]["name"], "Test/Level1");
  EXPECT_EQ(report["levels"][0]["clearFrame"], complete);
  EXPECT_EQ(report["levels"][0]["startFrame"], playing);
  EXPECT_EQ(report["cleared"], 1);
}

TEST_F(ScriptRunTest, LeavingThePlayFieldFailsAndReplaysTheLevel) {
  // The first tutorial level with a play field that ends at x = 0, short of its goal.
  auto level = engine::Resources::LoadJson("Levels/Tutorial/Level1");
  ASSERT_TRUE(level);
  ASSERT_EQ((*level)["template"], "Levels/LevelBase");
  (*level)["set"]["GameOver/OutOfField"] = {{"position", {{"x", -6}, {"y", 7}, {"z", 0}}},
                                            {"scale", {{"x", 12}, {"y", 18}, {"z", 10}}}};
  (*level)["name"] = "ShortField";
  AddAsset("Levels/Test/ShortField.json", level->dump());
  AddAsset("LevelTables/ShortField.json", R"({"levelsName": ["Test/ShortField", "Tutorial/Level2"]})");

  StartWithScript("ShortField", kJumpRight);
  Frames(600);

  long long playing = FrameOf(State::Playing, 2);
  long long failed = FrameOf(State::GameOver);
  long long change = FrameOf(State::ChangeLevel, failed);
  long long again = FrameOf(State::Playing, change);
  EXPECT_EQ(playing, 4);
  ASSERT_GT(failed, 5);
  EXPECT_LT(failed, 200);
  EXPECT_EQ(FrameOf(State::Complete), -1);
  EXPECT_GE(change - failed, 180);
  EXPECT_LE(change - failed, 181);
  EXPECT_EQ(again - change, 2);
  EXPECT_EQ(levels().pureLevelIndex(), 0);
  EXPECT_EQ(CurrentLevelName(), "ShortField");
  EXPECT_EQ(CountLogged("LevelFail: t="), 1);

  const auto& report = engine().report();
  ASSERT_EQ(report["levels"].size(), 1u);
  EXPECT_EQ(report["levels"][0]["result"], "fail");
  EXPECT_EQ(report["levels"][0]["failFrame"], failed);
  EXPECT_EQ(report["failed"], 1);
}

TEST_F(ScriptRunTest, ARecordingReplayedAtAnotherRenderResolutionPressesTheSameButton) {
  // At 400 dpi resolution control renders at 676 x 1200; at 250 dpi at the full 1080 x 1920.
  const std::filesystem::path recording = dataDir().parent_path() / "recording.json";
  Run first;
  first.levelTable = "32c";
  first.dpi = 400;
  first.input.recordPath = recording;
  Start(first);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  Frames(2);
  ASSERT_EQ(engine::Screen::width(), 676);
  // The right-hand button: in the other resolution's pixels its centre lies on the middle one.
  Press(ScreenCentre(*ui().fartRangeButton));
  Frames(1);
  Release();
  Frames(2);
  ASSERT_EQ(gm().SaveData().fartRangeLevel, 1) << "the recorded tap must buy the upgrade";
  const long long frames = FrameCount();
  Stop();

  // A new install on a screen that renders at another resolution.
  std::filesystem::remove_all(dataDir());
  std::filesystem::create_directories(dataDir());
  Run replay;
  replay.levelTable = "32c";
  replay.input.scriptPath = recording;
  Start(replay);
  Frames(static_cast<int>(frames));
  ASSERT_EQ(engine::Screen::width(), 1080);
  EXPECT_EQ(gm().SaveData().fartRangeLevel, 1);
  EXPECT_EQ(gm().SaveData().fartIntervalLevel, 0);
  EXPECT_EQ(gm().gameState(), State::Pause) << "the tap landed on the button, not on the play field";
}

}  // namespace
}  // namespace gametest

}  // namespace game
