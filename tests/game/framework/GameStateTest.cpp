/*
 * Drives the game manager's states frame by frame and checks how a level ends, what is asked for
 * next and what is stored. PlayWithFlags replaces the level's own conditions with goals and
 * failures that a test completes by setting a bool, and the next frame judges them. An ending sets
 * a move request on the level manager, and after the result delay the state passes through
 * ChangeLevel back to Playing. Later tests cover the restart button and the start of play with and
 * without a wait for a tap.
 */
#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

// A null reference counts as not shown. activeSelf looks at the image's own object and ignores
// whether a parent is inactive.
bool Shown(const engine::Ref<engine::Image>& image) { return image && image->gameObject().activeSelf(); }

class GameStateTest : public GameTest {
 protected:
  /// Play with hand-driven goals and failures, the player past its first wait.
  void PlayWithFlags(int goals, int failures) {
    // The level has to be playing before its flags are replaced, and the player has to leave Wait
    // before goals are judged. ASSERT macros need a function that returns void, so the flags reach
    // the test through the fields below.
    StartPlaying();
    auto flags = HandDrivenFlags(goals, failures);
    goals_ = flags.first;
    failures_ = flags.second;
    player().ForceChangeState(PlayerState::Idle);
    Frames(2);
    ASSERT_EQ(gm().gameState(), State::Playing);
  }
  // Not owned here. The order is the one in which the game manager judges the goals, so goals_[0]
  // comes first.
  std::vector<TestGoal*> goals_;
  std::vector<TestFailure*> failures_;
};

TEST_F(GameStateTest, FailureInTheFrameOfTheLastGoalWins) {
  PlayWithFlags(1, 1);
  // Both flags are set before the same frame, so the outcome shows which judgement comes first,
  // not which flag was set first.
  goals_[0]->done = true;
  failures_[0]->failed = true;
  Frames(1);

  EXPECT_EQ(gm().gameState(), State::GameOver);
  EXPECT_EQ(gm().goalFlags().size(), 1u) << "the goal judgement must not run once the level is lost";
  ASSERT_TRUE(levels().levelMoveRequest().has_value());
  EXPECT_EQ(*levels().levelMoveRequest(), 0) << "a failure asks for the same level again";
  EXPECT_TRUE(Shown(ui().failedImage));
  EXPECT_FALSE(Shown(ui().clearImage));

  // 60 frames is well inside the 180-frame result delay, so the state should still be GameOver and
  // not yet ChangeLevel.
  Frames(60);
  EXPECT_EQ(gm().gameState(), State::GameOver) << "the completed goal must not turn the loss into a clear";
}

TEST_F(GameStateTest, TwoGoalsCompletingTogetherEndTheLevelInTheSecondFrame) {
  PlayWithFlags(2, 1);
  goals_[0]->done = true;
  goals_[1]->done = true;

  // One finished goal leaves the list per frame: the first frame removes goals_[0] and leaves one,
  // the second removes goals_[1], and the empty list completes the level.
  Frames(1);
  EXPECT_EQ(gm().gameState(), State::Playing);
  ASSERT_EQ(gm().goalFlags().size(), 1u);
  EXPECT_EQ(gm().goalFlags()[0].Get(), goals_[1]) << "goals are judged in list order";
  EXPECT_FALSE(levels().levelMoveRequest().has_value());

  Frames(1);
  EXPECT_EQ(gm().gameState(), State::Complete);
  EXPECT_TRUE(gm().goalFlags().empty());
  ASSERT_TRUE(levels().levelMoveRequest().has_value());
  EXPECT_EQ(*levels().levelMoveRequest(), 1);
  EXPECT_TRUE(Shown(ui().clearImage));
}

TEST_F(GameStateTest, OneOfTwoGoalsDoesNotEndTheLevel) {
  PlayWithFlags(2, 1);
  // The later goal is finished while the first stays open. It is removed all the same, so an
  // unfinished goal does not block those behind it.
  goals_[1]->done = true;
  Frames(30);
  EXPECT_EQ(gm().gameState(), State::Playing);
  ASSERT_EQ(gm().goalFlags().size(), 1u);
  EXPECT_EQ(gm().goalFlags()[0].Get(), goals_[0]);
}

TEST_F(GameStateTest, GoalsWaitWhileThePlayerWaits) {
  PlayWithFlags(1, 1);
  player().ForceChangeState(PlayerState::Wait);
  goals_[0]->done = true;
  Frames(30);
  EXPECT_EQ(gm().gameState(), State::Playing);
  EXPECT_EQ(gm().goalFlags().size(), 1u);

  // The goal finished during Wait is not lost; it counts in the first frame after the player
  // leaves that state.
  player().ForceChangeState(PlayerState::Idle);
  Frames(1);
  EXPECT_EQ(gm().gameState(), State::Complete);
}

TEST_F(GameStateTest, EmptyGoalListKeepsThePreviousGoals) {
  PlayWithFlags(1, 1);
  gm().SetGoalFlags({});
  EXPECT_TRUE(Logged("SetGoalFlags is empty"));
  ASSERT_EQ(gm().goalFlags().size(), 1u);
  EXPECT_EQ(gm().goalFlags()[0].Get(), goals_[0]);
}

TEST_F(GameStateTest, EmptyFailureListClearsThePreviousLevelsFailures) {
  // Otherwise a failure left over from the last level could end the new one at once.
  PlayWithFlags(1, 1);
  failures_[0]->failed = true;
  // An empty list is accepted here, unlike in SetGoalFlags. No frame runs between setting the
  // failure and this call, so the old failure is not judged before it is dropped.
  gm().SetGameOverFlags({});
  Frames(5);
  EXPECT_EQ(gm().gameState(), State::Playing);
}

// One way to end Level1 and the level expected next. The index counts from zero, so index 1 goes
// with "Level2".
struct ResultCase {
  const char* name;
  bool clear;
  int indexAfter;
  const char* levelAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResultCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultTest : public GameStateTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, ResultDelayThenTheRequestedLevel) {
  const ResultCase& c = GetParam();
  PlayWithFlags(1, 1);
  (c.clear ? goals_[0]->done : failures_[0]->failed) = true;
  Frames(1);
  // The search for ChangeLevel starts from this frame; otherwise the one from the launch could be
  // found and the delay would come out wrong.
  long long resultFrame = FrameCount();
  ASSERT_EQ(gm().gameState(), c.clear ? State::Complete : State::GameOver);

  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Playing; }, 600), 0);
  // Three seconds of result delay at 60 frames a second (the last wait may round up a frame).
  long long change = FrameOf(State::ChangeLevel, resultFrame);
  EXPECT_GE(change - resultFrame, 180);
  EXPECT_LE(change - resultFrame, 181);
  EXPECT_EQ(levels().pureLevelIndex(), c.indexAfter);
  EXPECT_EQ(CurrentLevelName(), c.levelAfter);
  EXPECT_EQ(gm().SaveData().levelIndex, c.indexAfter);
  // The line above checks the progress in memory; this reads what was stored, which a later launch
  // would start from.
  auto stored = StoredProgress();
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["levelIndex"], c.indexAfter);
  // Reported once, as what it was.
  EXPECT_EQ(CountLogged("LevelEnd: t="), c.clear ? 1 : 0);
  EXPECT_EQ(CountLogged("LevelFail: t="), c.clear ? 0 : 1);
  // The result is over when the next level plays.
  EXPECT_FALSE(Shown(ui().clearImage));
  EXPECT_FALSE(Shown(ui().failedImage));
}

INSTANTIATE_TEST_SUITE_P(Results, ResultTest,
                         ::testing::Values(ResultCase{"Clear", true, 1, "Level2"},
                                           ResultCase{"Failure", false, 0, "Level1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStateTest, RestartButtonReloadsAtOnceWithoutAFailureAndIsIgnoredWhileATransitionIsPending) {
  StartPlaying();
  engine::Button* button = levels().resetButton.Get();
  ASSERT_NE(button, nullptr);
  button->Press();
  // The request is there straight after Press, with no frame in between. The limit of 30 frames
  // below is far under the 180-frame result delay, so a restart that waited like a failure would
  // not pass.
  ASSERT_TRUE(levels().levelMoveRequest().has_value());
  ASSERT_TRUE(UntilAnotherLevelPlays(30));
  EXPECT_EQ(levels().pureLevelIndex(), 0);
  EXPECT_EQ(CurrentLevelName(), "Level1");
  EXPECT_EQ(CountLogged("LevelFail: t="), 0) << "neither the first load nor a restart is a failure";

  // A clear is pending: the button changes nothing.
  ASSERT_GT(RunUntilState(State::Playing), 0);
  auto flags = HandDrivenFlags(1, 1);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  Frames(1);
  ASSERT_EQ(gm().gameState(), State::Complete);
  button->Press();
  // The request must still be 1, the level after the clear. A restart taken here would have turned
  // it into 0 and cost the player the finished level.
  ASSERT_EQ(*levels().levelMoveRequest(), 1);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Playing; }, 600), 0);
  EXPECT_EQ(levels().pureLevelIndex(), 1);
}

TEST_F(GameStateTest, WithoutStrengthenModePlayStartsInTheFrameLoadingEnds) {
  Start();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  long long started = FrameCount();
  Frames(1);
  EXPECT_EQ(gm().gameState(), State::Playing);
  // ChangeLevel -> Pause -> Playing within one frame: Pause is never seen after the load.
  EXPECT_EQ(FrameOf(State::Pause, started), -1);
}

// Before the first level exists there is nothing to wait on: a Pause then
// would show the shop and take a tap for a level that is not there.
TEST_F(GameStateTest, TheFirstLevelIsAwaitedInChangeLevelNotInAnEmptyPause) {
  Run run;
  run.levelTable = "25";
  Start(run);
  long long withoutLevel = -1;
  ASSERT_GT(RunUntil([&] {
              // Records the first frame in which the state has left ChangeLevel with no level
              // present. The predicate runs on to the first tap wait, so such a gap is caught even
              // if it closes again.
              if (gm().gameState() != State::ChangeLevel && !levels().currentLevel() && withoutLevel < 0) {
                withoutLevel = FrameCount();
              }
              return LevelStarted() && gm().gameState() == State::Pause;
            }),
            0);
  EXPECT_EQ(withoutLevel, -1) << "left ChangeLevel with no level";
  EXPECT_EQ(FrameOf(State::Pause, 0, 1), -1) << "the first level waits for its tap once";
}

}  // namespace
}  // namespace gametest

}  // namespace game
