/*
 * Checks when coroutines started on a behaviour run, wait, nest and stop. A test starts one of
 * Runner's routines through StartRoutine, steps the engine with the fixture's Frames, then
 * compares the runner's log or the returned handle with what it expects. Log lines carry the frame
 * number, so a routine that resumes a frame early or late fails the comparison just as a wrong
 * order does.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
 public:
  std::vector<std::string> log;
  bool flag = false;

  // Logs before it suspends, so n waits give n "frame" lines and then "done" one frame after the
  // last of them. Started in frame 1 with n = 2 it logs frame 1, frame 2, done 3; with n = 0 it
  // would log only "done".
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("frame " + std::to_string(testsupport::Clock::frameCount()));
      co_await NextFrame();
    }
    log.push_back("done " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Scaled(double s) {
    co_await WaitSeconds(s);
    log.push_back("scaled " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Unscaled(double s) {
    co_await WaitSecondsRealtime(s);
    log.push_back("unscaled " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    log.push_back("until " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Child() {
    log.push_back("child start");
    co_await NextFrame();
    log.push_back("child end " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Parent() {
    log.push_back("parent start");
    co_await Child();
    log.push_back("parent resumed " + std::to_string(testsupport::Clock::frameCount()));
  }
  Routine Throwing() {
    co_await NextFrame();
    throw std::runtime_error("routine failed");
  }
  // The line after the await must stay out of the log: the exception from Throwing comes out of
  // the co_await and ends this routine too.
  Routine ThrowingParent() {
    co_await Throwing();
    log.push_back("never");
  }
};

}  // namespace

class RoutineTest : public testsupport::EngineTest {
 protected:
  // Made on first use and kept, so repeated calls in one test share one log and one flag. The
  // scene owns the component; the pointer here is only borrowed.
  Runner& runner() {
    if (!runner_) runner_ = &scene().CreateGameObject("R").AddComponent<Runner>();
    return *runner_;
  }
  Runner* runner_ = nullptr;
};

TEST_F(RoutineTest, StartsAtOnceAndResumesOnceAFrame) {
  Frames(1);  // frame 1
  runner().StartRoutine(runner().Frames(2));
  EXPECT_EQ(runner().log, (std::vector<std::string>{"frame 1"}));
  Frames(2);
  EXPECT_EQ(runner().log, (std::vector<std::string>{"frame 1", "frame 2", "done 3"}));
}

TEST_F(RoutineTest, ScaledSecondsFollowTimeScaleAndUnscaledDoNot) {
  testsupport::Clock::SetTimeScale(0.5f);
  runner().StartRoutine(runner().Scaled(0.5));
  runner().StartRoutine(runner().Unscaled(0.5));
  Frames(120, 1.0 / 60);
  // 0.5 s real: frame 30; 0.5 s scaled at half speed: frame 60.
  EXPECT_EQ(runner().log, (std::vector<std::string>{"unscaled 30", "scaled 60"}));
}

// The flag is raised between frames 5 and 6, so frame 6 is the first one that can see it.
TEST_F(RoutineTest, WaitUntilResumesInTheFrameTheConditionHolds) {
  runner().StartRoutine(runner().Until());
  Frames(5);
  EXPECT_TRUE(runner().log.empty());
  runner().flag = true;
  Frames(1);
  EXPECT_EQ(runner().log, (std::vector<std::string>{"until 6"}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
  Frames(1);
  runner().StartRoutine(runner().Parent());
  // One frame more than the child needs: if the parent resumed a frame after the child's end, its
  // line would read 3 instead of 2.
  Frames(2);
  EXPECT_EQ(runner().log,
            (std::vector<std::string>{"parent start", "child start", "child end 2", "parent resumed 2"}));
}

TEST_F(RoutineTest, StopsWhenItsOwnerIsDestroyedOrDeactivated) {
  // A hundred waits cannot run out within the few frames stepped here, so a handle that stops
  // running was stopped by its owner's state.
  auto handle = runner().StartRoutine(runner().Frames(100));
  Frames(2);
  EXPECT_TRUE(handle.IsRunning());
  runner().gameObject().SetActive(false);
  Frames(1);
  EXPECT_FALSE(handle.IsRunning());

  GameObject& other = scene().CreateGameObject("Other");
  auto& second = other.AddComponent<Runner>();
  auto h2 = second.StartRoutine(second.Frames(100));
  scene().Destroy(other);
  Frames(2);
  EXPECT_FALSE(h2.IsRunning());
  EXPECT_EQ(scene().routines().runningCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionInANestedRoutineIsLoggedAndEndsIt) {
  auto handle = runner().StartRoutine(runner().ThrowingParent());
  Frames(3);
  EXPECT_FALSE(handle.IsRunning());
  // One line for two nested routines: the failure is reported once, not again for the parent it
  // passes through.
  EXPECT_EQ(CountLines(LogLevel::Exception), 1);
  EXPECT_TRUE(Logged("routine failed"));
  EXPECT_TRUE(runner().log.empty());
}

TEST_F(RoutineTest, WaitForEndOfAnotherRoutine) {
  struct Waiter : Behaviour {
    RoutineHandle other;
    long long resumedAt = -1;
    Routine Wait() {
      co_await other.WaitForEnd();
      resumedAt = testsupport::Clock::frameCount();
    }
  };
  Frames(1);
  auto worker = runner().StartRoutine(runner().Frames(3));
  auto& waiter = scene().CreateGameObject("W").AddComponent<Waiter>();
  // Must be set before StartRoutine, because Wait runs at once up to its first co_await and reads
  // the handle there.
  waiter.other = worker;
  waiter.StartRoutine(waiter.Wait());
  Frames(5);
  // The worker ends in frame 4's routine slot; the waiter, checked after it, resumes in the same slot.
  EXPECT_EQ(waiter.resumedAt, 4);
}
