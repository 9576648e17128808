/*
 * Checks that the container behaviours find, start and step the level objects placed below them,
 * and that a level moves its toilet out of the clear container when no goal game is on. Each test
 * builds its object tree and wires the fields first, then calls Init, which fills the lists and
 * starts the objects. The first two tests then hang the containers' update methods on the
 * fixture's driver, so that Frames steps them, and read the outcome from the objects' own state.
 */
#include "game/content/FartCPUMover.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/GlobeBox.h"
#include "game/content/LevelObjectContainer.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/ParticleGenerator.h"
#include "game/content/PullPlayerToTarget.h"
#include "game/content/RunToTarget.h"
#include "game/content/ToiletGoal.h"
#include "game/framework/LevelPrefab.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class ContainerTest : public LevelObjectTest {
 protected:
  // Hands back the knock-out behaviour; the generator beside it gets an effect path because the
  // first test counts the child that effect adds.
  FartDieBehavior& Rival(engine::GameObject& parent, const std::string& name) {
    auto& root = Object(name, {0, 0, 0}, &parent);
    auto& die = root.AddComponent<FartDieBehavior>();
    auto& gen = root.AddComponent<ParticleGenerator>();
    gen.particleSystem.path = "Effects/Confetti";
    return die;
  }
};

TEST_F(ContainerTest, ClearContainerStartsAndDrivesItsKindsInsideInactiveObjectsToo) {
  auto& clear = Object("Clear");
  auto& container = clear.AddComponent<GameClearFlagsParent>();
  auto& hidden = Object("Hidden", {}, &clear);
  // Switched off before Init, so a search that passed over inactive objects would leave the rival
  // and mover lists empty.
  hidden.SetActive(false);
  FartDieBehavior& guard = Rival(hidden, "Guard");
  auto& mover = guard.gameObject().AddComponent<FartCPUMover>();
  mover._fartDieBehavior = &guard;
  auto& toiletObject = Object("Toilet", {}, &clear);
  auto& toilet = toiletObject.AddComponent<ToiletGoal>();
  toilet.lidTransform = &Object("Lid", {}, &toiletObject).transform();
  toilet.closeLidX = 20;
  // The toilet waits on this one rival, so a single knock-out later is enough to start its lid
  // opening.
  toilet._fartDieBehaviors.emplace_back(&guard);
  auto& runner = Object("Runner", {0, 0, 0}, &clear).AddComponent<RunToTarget>();
  runner.runSpeed = 1;
  runner.keepDistance = 0;
  runner.target = &Object("Far", {100, 0, 0}).transform();
  Object("Pull", {}, &clear).AddComponent<PullPlayerToTarget>();

  container.Init();
  EXPECT_EQ(container._toiletGoal.Get(), &toilet);
  EXPECT_EQ(container._fartDieBehaviors.size(), 1u);
  EXPECT_EQ(container._fartCPUMovers.size(), 1u);
  EXPECT_EQ(container._pullPlayerToTargets.size(), 1u);
  EXPECT_EQ(container._runToTargets.size(), 1u);
  EXPECT_FLOAT_EQ(toilet.lidAngle(), 20.0f) << "the toilet was started";
  // The generator made the effect under the rival and handed nothing but the
  // effect named "Sick" to it; this one is named otherwise.
  EXPECT_EQ(guard.gameObject().transform().childCount(), 1);
  EXPECT_EQ(guard.sickParticle.Get(), nullptr);

  driver->onUpdate = [&container] { container.ManualUpdate(); };
  driver->onFixedUpdate = [&container] { container.ManualFixedUpdate(); };
  Frames(1);
  EXPECT_EQ(mover.myState(), FartCPUMover::CPUState::Farting) << "driven although its object is inactive";
  EXPECT_EQ(toilet.toiletState(), ToiletGoal::ToiletState::Idle);
  float x = runner.transform().position().x;
  EXPECT_GT(x, 0.0f);
  // The mover reads the same rival through _fartDieBehavior, so this one blast must show in both
  // the toilet and the mover after a single frame.
  guard.DoFartBehavior({1, 0, 0});
  Frames(1);
  EXPECT_EQ(toilet.toiletState(), ToiletGoal::ToiletState::OpeningLid);
  EXPECT_EQ(mover.myState(), FartCPUMover::CPUState::Dead);
}

TEST_F(ContainerTest, GimmicksAndFailuresDriveTheirOwnKinds) {
  auto& gimics = Object("Gimics").AddComponent<Gimics>();
  auto& box = Object("Box", {}, &gimics.gameObject()).AddComponent<GlobeBox>();
  box.punchInterval = 1;
  auto& failures = Object("GameOver").AddComponent<GameOverFlagsParent>();
  auto& failBox = Object("Box", {}, &failures.gameObject()).AddComponent<GlobeBox>();
  failBox.punchInterval = 1;
  // A runner is no failure kind: the failure container leaves it alone.
  auto& runner = Object("Runner", {}, &failures.gameObject()).AddComponent<RunToTarget>();
  // A target is set so that standing still cannot be put down to having nowhere to run.
  runner.target = &Object("Far", {100, 0, 0}).transform();
  gimics.Init();
  failures.Init();
  // Read before any frame runs: Init by itself must set the counter to punchInterval.
  EXPECT_FLOAT_EQ(box.intervalCounter, 1.0f) << "started by its container";
  EXPECT_FLOAT_EQ(failBox.intervalCounter, 1.0f);
  EXPECT_EQ(failures._globeBoxes.size(), 1u);
  driver->onUpdate = [&] {
    gimics.ManualUpdate();
    failures.ManualUpdate();
  };
  driver->onFixedUpdate = [&] {
    gimics.ManualFixedUpdate();
    failures.ManualFixedUpdate();
  };
  Frames(5);
  EXPECT_EQ(runner.transform().position().x, 0.0f);
}

TEST_F(ContainerTest, OutsideAGoalGameTheToiletLeavesTheClearContainerAndHides) {
  auto& root = Object("Level");
  auto& level = root.AddComponent<LevelPrefab>();
  auto& clear = Object("Clear", {}, &root);
  level.gameClearFlagsParent = &clear.AddComponent<GameClearFlagsParent>();
  auto& toiletObject = Object("Toilet", {}, &clear);
  toiletObject.AddComponent<ToiletGoal>();
  auto& pull = Object("Pull", {}, &toiletObject).AddComponent<PullPlayerToTarget>();
  // Init moves the toilet from Clear up to the level root and deactivates it, yet the level keeps
  // it as its goal transform.
  level.Init(0);
  EXPECT_EQ(toiletObject.transform().parent(), &root.transform());
  EXPECT_FALSE(toiletObject.activeSelf());
  EXPECT_EQ(level.GoalTransform(), &toiletObject.transform());
  // Stopping must still reach the hidden toilet and the pull below it, though neither is under
  // Clear any more.
  level.StopBehaviors();
  EXPECT_FALSE(toiletObject.GetComponent<ToiletGoal>()->enabled());
  EXPECT_FALSE(pull.enabled());
  EXPECT_EQ(level.levelState(), LevelPrefab::LevelState::Stop);
}

}  // namespace

}  // namespace game
