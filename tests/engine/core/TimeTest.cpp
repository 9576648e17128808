/*
 * Checks the engine clock and the frame loop built on it: how many fixed steps a run makes, which
 * delta is reported where, and how a headless run ends. Most tests set the clock through Time,
 * step frames of a chosen length and compare counts or sums. The last one checks that systems can
 * be added while the update hooks are being called.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {
class StepCounter : public Behaviour {
 public:
  int steps = 0;
  float stepDelta = 0;
  void FixedUpdate() override {
    ++steps;
    // Sampled inside the step, because deltaTime reads differently once the step is over.
    stepDelta = Time::deltaTime();
  }
};
}  // namespace

class TimeTest : public testsupport::EngineTest {};

struct StepCase {
  double frameTime;
  float fixedStep;
  float maximumDelta;
  float timeScale;
  int frames;
  int expectedSteps;
};

class FixedStepTable : public TimeTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTable, StepsPerRunMatchTheAccumulator) {
  const StepCase& c = GetParam();
  Time::SetFixedDeltaTime(c.fixedStep);
  Time::SetMaximumDeltaTime(c.maximumDelta);
  Time::SetTimeScale(c.timeScale);
  auto& counter = scene().CreateGameObject("C").AddComponent<StepCounter>();
  Frames(c.frames, c.frameTime);
  EXPECT_EQ(counter.steps, c.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedStepTable,
    ::testing::Values(StepCase{1.0 / 60, 1.0f / 120, 1.0f / 3, 1.0f, 60, 120},  // two steps a frame
                      StepCase{1.0 / 120, 1.0f / 120, 1.0f / 3, 1.0f, 120, 120},
                      StepCase{1.0 / 30, 1.0f / 60, 1.0f / 3, 1.0f, 30, 60},
                      StepCase{1.0 / 60, 1.0f / 30, 1.0f / 3, 1.0f, 60, 30},   // a step every other frame
                      StepCase{1.0, 0.02f, 0.1f, 1.0f, 3, 15},                   // capped at 0.1 s a frame
                      StepCase{1.0 / 60, 1.0f / 60, 1.0f / 3, 0.5f, 60, 30},   // slow motion
                      StepCase{1.0 / 60, 1.0f / 60, 1.0f / 3, 0.0f, 60, 0}));  // paused

TEST_F(TimeTest, DeltaTimeIsTheFixedStepInsideAPhysicsStepAndScaledOutside) {
  Time::SetFixedDeltaTime(0.01f);
  Time::SetTimeScale(0.5f);
  auto& counter = scene().CreateGameObject("C").AddComponent<StepCounter>();
  Frames(10, 0.04);
  EXPECT_FLOAT_EQ(counter.stepDelta, 0.01f);
  // 0.04 s at half speed is 0.02 s a frame, so ten frames add up to 0.2 s scaled and 0.4 s
  // unscaled.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.04f);
  EXPECT_NEAR(Time::time(), 0.2, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 0.4, 1e-6);
  EXPECT_EQ(Time::frameCount(), 10);
}

TEST_F(TimeTest, HeadlessRunUsesTheConfiguredFrameTimeAndStopsAfterNFrames) {
  // Ends the fixture's engine before this test makes its own. The SetUp at the end gives the
  // fixture an engine again for the TearDown that GoogleTest calls afterwards.
  TearDown();
  EngineConfig config = testsupport::HeadlessConfig("time-test", LogLevel::Information);
  config.frames = 90;
  config.frameTime = 1.0 / 30.0;
  {
    Engine engine(config);
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_EQ(Time::frameCount(), 90);
    EXPECT_NEAR(Time::unscaledTime(), 3.0, 1e-9);
    EXPECT_EQ(engine.report()["frames"], 90);
  }
  SetUp();
}

namespace {
struct Spawner : EngineSystem {
  int frames = 0;
  const char* systemName() const override { return "spawner"; }
  void OnUpdate() override {
    // Adding a system from inside a hook must not disturb the walk in progress.
    for (int i = 0; i < 20; ++i) Engine::Instance().AddSystem<Counter>();
  }
  struct Counter : EngineSystem {
    int updates = 0;
    const char* systemName() const override { return "counter"; }
    void OnUpdate() override { ++updates; }
  };
};
}  // namespace

TEST_F(TimeTest, SystemsAddedDuringAHookJoinAfterIt) {
  engine().AddSystem<Spawner>();
  Frames(1);
  auto* counter = engine().GetSystem<Spawner::Counter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->updates, 0);
  // This frame adds twenty more systems, yet the pointer taken before it must still be valid and
  // show exactly one update.
  Frames(1);
  EXPECT_EQ(counter->updates, 1);
}
