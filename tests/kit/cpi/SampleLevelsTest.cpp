/*
 * Plays the sample scene from its own template with physics, input and UI installed, stepping
 * fixed frames of 1/60 s until Main has moved past three levels. It records the level names on the
 * way, then checks their order, the log, and the level ends that reached the kit and the analytics
 * SDK.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/UiSystem.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/sample/Level.h"
#include "kit/cpi/sample/Main.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/AnalyticsSdk.h"

namespace {
using namespace Vexlo::HyperCasual;

// The sample's own scene and levels: each level is won by the ball rolling
// into its goal, with no input at all.
TEST(SampleLevels, TheSampleScenePlaysItsThreeLevelsAndReportsThem) {
  sdk::AnalyticsSdk::Reset();
  kittest::KitEngine kit(false);
  kittest::LogCapture log;
  // Physics moves the balls. Without it no level would be won and the loop below would run out of
  // frames.
  kit.engine->AddSystem<engine::PhysicsSystem>();
  engine::InstallInput(*kit.engine, {});
  engine::InstallUi(*kit.engine);
  auto scene = engine::Instantiate(kit.engine->scene(), "Vexlo/CpiSample/Scene");
  ASSERT_TRUE(scene.root);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(scene.errors.empty()) << scene.errors.front();

  auto* main = kit.engine->scene().FindObjectOfType<CpiSample::Main>();
  ASSERT_TRUE(main);
  std::vector<std::string> played;
  // At most 2400 frames, or 40 seconds of game time, so a ball that gets stuck fails the test
  // instead of hanging it.
  for (int frame = 0; frame < 60 * 40 && main->levelIndex < 3; ++frame) {
    kit.engine->Frame(1.0 / 60.0);
    // A name is added only when it differs from the last one, so a level replayed after a loss
    // would not show here.
    if (auto* level = main->level.Get(); level && (played.empty() || played.back() != level->name())) {
      played.push_back(level->name());
    }
  }
  EXPECT_EQ(main->levelIndex, 3) << "each level takes well under ten seconds";
  EXPECT_EQ(played, (std::vector<std::string>{"Level0", "Level1", "Level2"}));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0);
  EXPECT_EQ(log.CountAt(engine::LogLevel::Exception), 0);

  auto* cpi = kit.engine->scene().FindObjectOfType<CpiTestKit>();
  ASSERT_TRUE(cpi) << "the launcher made the kit";
  EXPECT_EQ(cpi->saveData->levelIndex, 3);
  auto names = sdk::AnalyticsSdk::EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), sdk::AnalyticsSdk::EventLevelEnd), 3);
  sdk::AnalyticsSdk::Reset();
}

}  // namespace
