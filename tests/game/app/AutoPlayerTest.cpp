/*
 * Tests the automatic player from its parts up to whole runs: what counts as danger overhead, how
 * fast its finger may move and press, and what happens when a level cannot be cleared. The finger
 * tests need no running game and pass the time in by hand, but they touch the global Screen and
 * Input state. The playthrough tests start the game on tables added as assets and step frames
 * until a condition holds or a frame limit runs out.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/app/AutoFinger.h"
#include "game/app/AutoPlayer.h"
#include "game/app/AutoSight.h"
#include "game/app/Playthrough.h"
#include "support/GameFixture.h"

namespace game {

namespace {

using engine::Vector2;
using gametest::GameTest;

// Fixes the dpi, because the finger's speed is given in millimetres and becomes pixels through it.
// Each test starts with the finger resting at (100, 100).
class AutoFingerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Screen::Mutable();
    engine::Screen::Mutable().dpi = 400;
    finger_.Rest({100, 100});
  }
  void TearDown() override {
    engine::Screen::Mutable() = saved_;
    // A test may end with the finger still down; the reset keeps that touch out of the next test.
    engine::Input::Reset();
  }
  engine::Screen::State saved_;
  AutoFinger finger_;
};

TEST(AutoSightTest, OnlyAHazardOverTheCharacterIsARoof) {
  Sight sight;
  sight.player = {0, 1, 0};
  // Builds a box one unit on each side from its underside: a bottom of 6 puts the centre at 6.5,
  // and 6 is the height DangerAbove should report.
  auto hazardAt = [](float x, float bottom) { return engine::Bounds({x, bottom + 0.5f, 0}, {1, 1, 1}); };
  sight.dangers = {hazardAt(8, 2.5f)};
  EXPECT_FALSE(sight.DangerAbove()) << "a standing boxer's head across the level stopped the climb";
  // This box spans x 1 to 2 and still counts as overhead for a character at x 0, while the one at
  // x 8 does not.
  sight.dangers.push_back(hazardAt(1.5f, 6));
  ASSERT_TRUE(sight.DangerAbove());
  EXPECT_FLOAT_EQ(*sight.DangerAbove(), 6);
  // Its underside at 0.5 is lower than the character's y of 1, so the roof stays at 6 although
  // this box is nearer.
  sight.dangers.push_back(hazardAt(-0.5f, 0.5f));
  EXPECT_FLOAT_EQ(*sight.DangerAbove(), 6) << "a hazard beside the character, not above it";
}

// A refused release leaves the finger down, so the later one can succeed. The interval runs from
// press to press: the second press is allowed at exactly kPressInterval after the one at 0, even
// though the release came later than 0.
TEST_F(AutoFingerTest, PressesNoMoreThanFiveTimesASecondAndEachTapLasts) {
  ASSERT_TRUE(finger_.TryPress(0.0));
  EXPECT_FALSE(finger_.TryRelease(0.02)) << "a touch shorter than a tap";
  EXPECT_TRUE(finger_.TryRelease(AutoFinger::kShortestTouch));
  EXPECT_FALSE(finger_.TryPress(0.15)) << "the next press comes too soon";
  EXPECT_TRUE(finger_.TryPress(AutoFinger::kPressInterval));
  EXPECT_FALSE(finger_.TryPress(1.0)) << "a finger already down does not press again";
}

TEST_F(AutoFingerTest, TravelsAtAFingersSpeedAndPressesOnlyWhereItHasArrived) {
  // Millimetres over 25.4 are inches, times 400 dots per inch. The target lies one second of
  // travel away, so half a second covers half the distance.
  const float perSecond = AutoFinger::kSpeedMillimetres / 25.4f * 400;
  finger_.AimAt({100 + perSecond, 100});
  finger_.Advance(0, 0.5f);
  EXPECT_NEAR(finger_.position().x, 100 + perSecond * 0.5f, 0.5f);
  EXPECT_FALSE(finger_.arrived());
  // At time 10 no press interval can be in the way, so the refusal comes from the distance alone.
  EXPECT_FALSE(finger_.TryPress(10)) << "it cannot touch a point it has not reached";
  finger_.Advance(0.5, 0.5f);
  EXPECT_TRUE(finger_.arrived());
  EXPECT_TRUE(finger_.TryPress(10));
}

// A table of a level the autoplayer clears and one it cannot: its goal pad is
// shut in a box. The judge gives each try a minute and the level three tries.
class PlaythroughTest : public GameTest {
 protected:
  // With a Block of unit size, the side walls reach from y 0 to 3 and the lid from 3 to 3.5,
  // across x 3.75 to 8.25. They meet without a gap around the pad at x 6, so moving or resizing
  // one piece can open the box.
  void AddCagedLevel() {
    AddAsset("Levels/Test/Caged.json", R"({
    "template": "Levels/LevelBase", "name": "Caged",
    "set": {
      "Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": 6, "y": 0.25, "z": 0}}]},
      "Gimics": {"children": [
        {"template": "Levels/Parts/Block", "name": "Left", "position": {"x": 4, "y": 1.5, "z": 0}, "scale": {"x": 0.5, "y": 3, "z": 6}},
        {"template": "Levels/Parts/Block", "name": "Right", "position": {"x": 8, "y": 1.5, "z": 0}, "scale": {"x": 0.5, "y": 3, "z": 6}},
        {"template": "Levels/Parts/Block", "name": "Lid", "position": {"x": 6, "y": 3.25, "z": 0}, "scale": {"x": 4.5, "y": 0.5, "z": 6}}
      ]}
    }})");
  }
};

TEST_F(PlaythroughTest, ALevelThatCannotBeClearedEndsTheRunAfterThreeTimedOutTries) {
  AddCagedLevel();
  AddAsset("LevelTables/Judged.json", R"({"levelsName": ["Tutorial/Level1", "Test/Caged"],
    "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
    "controlType": 1})");
  Run run;
  run.levelTable = "Judged";
  run.autoplay = true;
  Start(run);
  Playthrough& judge = scene().CreateGameObject("Judge").AddComponent<Playthrough>();
  // The limit is four minutes at 60 frames a second: up to one for the tutorial level and three
  // for the timed-out tries.
  ASSERT_GT(RunUntil([&] { return judge.results().size() == 2; }, 60 * 60 * 4), 0) << "the run never ended";
  const auto& results = judge.results();
  EXPECT_TRUE(results[0].cleared);
  EXPECT_EQ(results[0].tries, 1);
  EXPECT_LE(results[0].seconds, Playthrough::kTrySeconds);
  EXPECT_EQ(results[1].name, "Test/Caged");
  EXPECT_FALSE(results[1].cleared);
  EXPECT_EQ(results[1].tries, Playthrough::kTries);
  // The time belongs to the last try and is not a sum, so it is near one limit rather than three.
  EXPECT_NEAR(results[1].seconds, Playthrough::kTrySeconds, 0.1) << "the last try ran out of time";
}

// Left to itself in a level it cannot finish, the autoplayer starts it again
// with the HUD's restart button, as a person would, and plays on.
TEST_F(PlaythroughTest, TheAutoplayerRestartsALevelItCannotFinish) {
  AddCagedLevel();
  AddAsset("LevelTables/Caged.json", R"({"levelsName": ["Test/Caged"], "controlType": 1})");
  Run run;
  run.levelTable = "Caged";
  run.autoplay = true;
  Start(run);
  ASSERT_GT(RunUntilState(State::Playing), 0);
  // Counting starts once play has begun, so loading frames cannot help to satisfy the minimum wait
  // checked below.
  long long began = FrameCount();
  ASSERT_GT(RunUntil([&] { return Logged("Button clicked: RestartButton"); }, 60 * 100), 0) << "never restarted";
  EXPECT_GE(FrameCount() - began, AutoPlayer::kRestartAfterSeconds * 60);
  EXPECT_TRUE(UntilAnotherLevelPlays());
  EXPECT_EQ(levels().pureLevelIndex(), 0) << "the same level again";
}

}  // namespace

}  // namespace game
