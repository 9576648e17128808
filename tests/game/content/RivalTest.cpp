/*
 * Runs a FartCPUMover through its cycle of delay, fart, pause and fart again, and checks its
 * parameters, its target and its stop on a knock-out. MakeRival hooks ManualUpdate and
 * ManualFixedUpdate to the driver, so Frames, Seconds and Step move the rival in the engine's
 * order, physics steps before the frame update. Tests that need to look inside a frame replace
 * those hooks after MakeRival. Durations are checked in physics time, within one and a half steps.
 */
#include "engine/core/Resources.h"
#include "game/content/FartCPUMover.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelObjectFixture.h"
#include "game/sound/SoundPlayer.h"
#include "support/Clock.h"

namespace game {

using contenttest::LevelObjectTest;
using CPUState = FartCPUMover::CPUState;

namespace {

class RivalTest : public LevelObjectTest {
 protected:
  /// A rival of three floating upper bodies with a cloud and a silent sound player,
  /// flying at a target 4 units to its right.
  FartCPUMover& MakeRival(float startDelay) {
    auto& root = Object("Rival", {0, 0, 0});
    auto& mover = root.AddComponent<FartCPUMover>();
    const char* names[] = {"Spine", "Chest", "Head"};
    for (int i = 0; i < 3; ++i) {
      // A mass of 2 makes an impulse give half the speed the force alone would suggest, which the
      // divisor test relies on to see the mass taken into account.
      mover._upperRigidbodies.emplace_back(&BodyObject(names[i], {0, 1.0f + 0.5f * static_cast<float>(i), 0}, &root, 2));
    }
    auto& cloud = Object("Cloud", {0, 1, 0}, &mover._upperRigidbodies[0]->gameObject()).AddComponent<engine::ParticleSystem>();
    // A recognisable value: the tests expect 0 while the cloud is held back and 50 again once it
    // is let out.
    cloud.main.maxParticles = 50;
    mover.fartParticle = &cloud;
    mover.normalSoundPlayer = &root.AddComponent<Vexlo::HyperCasual::SoundPlayer>();
    mover.followTarget = &Object("Target", {4, 2.0f, 0}).transform();
    mover.startDelayDuration = startDelay;
    driver->onUpdate = [&mover] { mover.ManualUpdate(); };
    driver->onFixedUpdate = [&mover] { mover.ManualFixedUpdate(); };
    return mover;
  }
  static float Speed(FartCPUMover& m) { return glm::length(m._upperRigidbodies[0]->velocity()); }
};

TEST_F(RivalTest, SoundInTheFirstFrameCloudAndPushOnlyAfterTheDelay) {
  FartCPUMover& rival = MakeRival(2.0f);
  rival.ManualStart();
  Frames(1);
  EXPECT_EQ(rival.myState(), CPUState::Farting);
  EXPECT_TRUE(rival.playingChannels.has_value()) << "the fart sound starts in the first frame update";
  // With the first frame this makes 115 frames, about 1.92 s, so the 2 s delay is still running.
  Seconds(1.9f);
  EXPECT_EQ(rival.fartParticle->main.maxParticles, 0);
  EXPECT_NEAR(Speed(rival), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rival.fartCounter, 0.0f);
  // Goes step by step and stops at the first one that counts as farting, so the values below are
  // those of the moment the delay ends. The cap of 60 steps, half a second, keeps a rival that
  // never starts from looping forever.
  for (int i = 0; i < 60 && rival.fartCounter == 0.0f; ++i) Step();
  EXPECT_NEAR(rival.startDelayCounter, 2.0f, 1.5f * kStep);
  EXPECT_EQ(rival.fartParticle->main.maxParticles, 50);
  EXPECT_GT(rival._upperRigidbodies[0]->velocity().x, 0.0f) << "pushed toward its target";
  // The push then lasts a full fart, counted in physics time after the delay.
  float duration = rival.normalParameterScriptable.fartDuration;
  for (int i = 0; i < 600 && rival.myState() == CPUState::Farting; ++i) Step();
  EXPECT_EQ(rival.myState(), CPUState::EndFarting);
  EXPECT_NEAR(rival.fartCounter, duration, 1.5f * kStep);
  EXPECT_EQ(rival.fartParticle->main.maxParticles, 0);
}

TEST_F(RivalTest, FartsAgainInTheFirstFrameAfterItsPause) {
  FartCPUMover& rival = MakeRival(0);
  rival.ManualStart();
  const PlayerParameter& p = rival.normalParameterScriptable;
  // Idle lasts from the physics step that ends the pause to the next frame update.
  long long idleFrame = -1;
  float idleAfter = 0;
  // Idle begins in a physics step and is left again in the same frame's update, so it is already
  // over when Step returns. The state is therefore recorded inside the step.
  driver->onFixedUpdate = [&] {
    rival.ManualFixedUpdate();
    if (rival.myState() == CPUState::Idle && idleFrame < 0) {
      idleFrame = testsupport::Clock::frameCount();
      idleAfter = rival.fartCounter;
    }
  };
  for (int i = 0; i < 600 && idleFrame < 0; ++i) Step();
  ASSERT_GE(idleFrame, 0);
  // The counter runs on through the pause, so it must exceed both durations together; the new fart
  // then starts it again from zero.
  EXPECT_GT(idleAfter, p.fartDuration + p.stopAddForceDuration);
  EXPECT_TRUE(rival.playingChannels->empty());
  EXPECT_EQ(rival.myState(), CPUState::Farting) << "farting again in the same frame's update";
  EXPECT_LT(rival.fartCounter, kStep);
}

struct DivisorCase {
  int divisor;
  const char* asset;
  bool acceleration;
};
class RivalDivisorTest : public RivalTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(RivalDivisorTest, ParametersAndForceModeFollowTheStepsPerSecond) {
  // Changes only what the game answers, and must come before ManualStart. The clock keeps its step
  // of 1/120 s in the cases with 60 and 50 too.
  divisor = GetParam().divisor;
  FartCPUMover& rival = MakeRival(0);
  rival.ManualStart();
  auto asset = engine::Resources::LoadData<PlayerParameterScriptable>(GetParam().asset);
  ASSERT_TRUE(asset);
  EXPECT_EQ(rival.normalParameterScriptable.fartForce, asset->parameters.fartForce);
  EXPECT_EQ(rival.normalParameterScriptable.addYForce, asset->parameters.addYForce);
  EXPECT_EQ(rival.normalParameterScriptable.fartDuration, asset->parameters.fartDuration);
  EXPECT_EQ(rival.pushesAsAcceleration(), GetParam().acceleration);

  // One push from rest in one physics step: an acceleration gives a
  // velocity change of F·dt whatever the mass, an impulse F/m.
  driver->onUpdate = nullptr;
  // Replacing the hook leaves out ManualFixedUpdate, and the flag allows a single Fart, so the
  // speed measured below comes from one push.
  bool pushed = false;
  driver->onFixedUpdate = [&] {
    if (!pushed) rival.Fart();
    pushed = true;
  };
  rival.ManualUpdate();
  Step();
  engine::Rigidbody& spine = *rival._upperRigidbodies[0];
  engine::Vector3 d = rival.headRotateDirection;
  float f = asset->parameters.fartForce;
  engine::Vector3 force(d.x * f, asset->parameters.addYForce + d.y * f, d.z * f);
  // For a force of 12, an acceleration over 1/120 s gives 0.1, while an impulse on mass 2 gives 6,
  // so the two modes cannot be confused.
  engine::Vector3 expected =
      GetParam().acceleration ? force * testsupport::Clock::fixedDeltaTime() : force / spine.mass;
  // The tolerance grows with the expected speed: 0.001 near zero, 0.01 at a speed of 9.
  EXPECT_NEAR(spine.velocity().x, expected.x, 1e-3f * (1 + std::abs(expected.x)));
  EXPECT_NEAR(spine.velocity().y, expected.y, 1e-3f * (1 + std::abs(expected.y)));
}

INSTANTIATE_TEST_SUITE_P(Divisors, RivalDivisorTest,
                         ::testing::Values(DivisorCase{60, "PlayerParameters/60CPU", true},
                                           DivisorCase{120, "PlayerParameters/22", false},
                                           DivisorCase{50, "PlayerParameters/22", false}));

TEST_F(RivalTest, KeepsFollowingThePlayerItFirstAimedAt) {
  FartCPUMover& rival = MakeRival(0);
  // Removes the target set by MakeRival, so that the rival has to find the player itself.
  rival.followTarget = nullptr;
  PlayerMain& first = MakePlayer({5, 0, 0});
  rival.ManualStart();
  Frames(2);
  EXPECT_EQ(rival.followTarget.Get(), &first.spineRigidbody->transform());
  // The fixture now answers with this second player, on the other side; the rival must still hold
  // the first one's spine.
  MakePlayer({-5, 0, 0});
  Frames(2);
  EXPECT_EQ(rival.followTarget.Get(), &first.spineRigidbody->transform());
}

TEST_F(RivalTest, StopsForGoodOnceItsKnockOutBehaviourIsDown) {
  FartCPUMover& rival = MakeRival(0);
  auto& die = rival.gameObject().AddComponent<FartDieBehavior>();
  die.sickParticle = rival.fartParticle;
  // The two components point at each other: the knock-out disables the mover, and the mover has a
  // way to see that its rival is down.
  rival._fartDieBehavior = &die;
  die.fartCPUMover = &rival;
  rival.ManualStart();
  die.ManualStart();
  Frames(2);
  die.DoFartBehavior({-3, 0, 0});
  EXPECT_FALSE(rival.enabled());
  Frames(1);
  EXPECT_EQ(rival.myState(), CPUState::Dead);
  EXPECT_FALSE(rival.fartParticle->gameObject().activeSelf());
  float counter = rival.fartCounter;
  // The driver goes on calling both hooks for ten frames, so an unchanged counter shows that the
  // mover itself ignores the calls once dead.
  Frames(10);
  EXPECT_EQ(rival.myState(), CPUState::Dead);
  EXPECT_EQ(rival.fartCounter, counter);
}

}  // namespace

}  // namespace game
