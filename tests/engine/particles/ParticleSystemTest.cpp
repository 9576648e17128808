/*
 * Checks the particle simulation without drawing: emission, bursts, limits, lifetimes, shapes,
 * playback control, and loading and cloning of settings. The fixture installs the particle manager
 * into the engine, and MakeEmitter hands out an emitter that emits nothing by itself, so a test
 * switches on just what it measures. Frames then advances the engine, by default at 60 frames a
 * second, and the expected counts follow from rate times elapsed time. Emit adds particles
 * directly, for tests that look at single particles rather than at timing.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Template.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // The base has to run first, because the manager is installed into the engine that engine()
    // returns.
    EngineTest::SetUp();
    manager = &ParticleSystemManager::Install(engine());
  }

  /// A quiet emitter: no shape spread, no speed, long lives, nothing emitted until configured.
  ParticleSystem& MakeEmitter(const std::string& name = "Emitter", GameObject* parent = nullptr) {
    GameObject& go = scene().CreateGameObject(name, parent);
    auto& ps = go.AddComponent<ParticleSystem>();
    // Longer than any test here runs, so unless a test shortens it no particle dies of age and the
    // count equals what was emitted.
    ps.main.startLifetime = 100.0f;
    ps.main.startSpeed = 0.0f;
    ps.emission.rateOverTime = 0.0f;
    ps.shape.enabled = false;
    // With the automatic seed off, the fixed seed makes the random draws repeat from run to run.
    ps.useAutoRandomSeed = false;
    ps.randomSeed = 7;
    return ps;
  }

  ParticleSystemManager* manager = nullptr;
};

TEST_F(ParticleTest, RateOverTimeEmitsRateTimesElapsedTime) {
  auto& ps = MakeEmitter();
  ps.emission.rateOverTime = 30.0f;
  Frames(60);  // one second
  // 30 per second for 60 frames gives 30, and the next half second adds 15. The tolerance of 1
  // covers a particle that falls due right at the edge of a frame.
  EXPECT_NEAR(ps.particleCount(), 30, 1);
  Frames(30);
  EXPECT_NEAR(ps.particleCount(), 45, 1);
}

// One emission schedule and the particle count it must reach after the given number of frames. The
// name is printed when the count is wrong.
struct BurstCase {
  const char* name;
  std::vector<ParticleSystem::Burst> bursts;
  float duration;
  bool looping;
  int frames;  // at 60 per second
  int expected;
};

class BurstCountTest : public ParticleTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstCountTest, GivesTheExpectedCount) {
  const BurstCase& c = GetParam();
  auto& ps = MakeEmitter();
  ps.main.duration = c.duration;
  ps.main.looping = c.looping;
  ps.emission.bursts = c.bursts;
  Frames(c.frames);
  EXPECT_EQ(ps.particleCount(), c.expected) << c.name;
}

// The defaults describe a burst that fires once. The interval matters only when there is more than
// one cycle.
ParticleSystem::Burst MakeBurst(float time, float count, int cycles = 1, float interval = 0.01f) {
  ParticleSystem::Burst b;
  b.time = time;
  b.count = count;
  b.cycleCount = cycles;
  b.repeatInterval = interval;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstCountTest,
    ::testing::Values(
        BurstCase{"a burst at the start fires in the first frame", {MakeBurst(0, 30)}, 5, true, 1, 30},
        BurstCase{"a later burst waits for its time", {MakeBurst(1, 12)}, 5, true, 54, 0},
        BurstCase{"a later burst fires once its time has passed", {MakeBurst(1, 12)}, 5, true, 66, 12},
        BurstCase{"repeated cycles fire at their interval", {MakeBurst(0.5f, 4, 3, 0.25f)}, 5, true, 62, 12},
        BurstCase{"cycles stop at the cycle count", {MakeBurst(0.5f, 4, 3, 0.25f)}, 5, true, 150, 12},
        BurstCase{"a looping emitter fires its bursts again every cycle", {MakeBurst(0, 10)}, 1, true, 150, 30},
        BurstCase{"a one-shot emitter fires once", {MakeBurst(0, 10)}, 1, false, 150, 10},
        BurstCase{"a burst past the duration never fires", {MakeBurst(2, 10)}, 1, true, 200, 0},
        BurstCase{"two bursts add up", {MakeBurst(0, 5), MakeBurst(0.1f, 7)}, 5, true, 12, 12}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ParticleTest, BurstsAndRateAddUpInOneLongStep) {
  auto& ps = MakeEmitter();
  ps.main.duration = 1.0f;
  ps.emission.rateOverTime = 10.0f;
  ps.emission.bursts = {MakeBurst(0, 5)};
  Frames(1, 0.001);  // starts playing
  // A single call crosses two loop boundaries, so the bursts of the cycles in between must not be
  // lost when the step is longer than the duration.
  ps.Simulate(2.5f);
  // 3 cycle starts (0, 1, 2) with 5 each, plus 10 per second over 2.501 s.
  EXPECT_NEAR(ps.particleCount(), 15 + 25, 1);
}

TEST_F(ParticleTest, LimitOfZeroStopsEmissionButNotPlayback) {
  auto& ps = MakeEmitter();
  ps.emission.rateOverTime = 50.0f;
  Frames(30);
  // Half a second at 50 per second gives about 25. Without this check, the zero below could come
  // from an emitter that never ran.
  ASSERT_GT(ps.particleCount(), 20);

  ps.main.maxParticles = 0;
  Frames(30);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());

  ps.main.maxParticles = 1000;
  Frames(30);
  // Only the last half second counts, 0.5 * 50 = 25. The particles held back while the limit was 0
  // are not made up for later.
  EXPECT_NEAR(ps.particleCount(), 25, 1);
}

TEST_F(ParticleTest, LimitCapsTheCountAndKeepsTheYoungest) {
  auto& ps = MakeEmitter();
  ps.emission.rateOverTime = 100.0f;
  ps.main.maxParticles = 10;
  Frames(60);
  EXPECT_EQ(ps.particleCount(), 10);
  ps.main.maxParticles = 1000;
  // Six frames at 100 per second add about 10 to the 10 already there, so the limit of 3 has old
  // and new particles to choose from.
  Frames(6);
  ps.main.maxParticles = 3;
  Frames(1);
  ASSERT_EQ(ps.particleCount(), 3);
  // The three youngest at 100 per second were born within about 0.03 s, whereas survivors from the
  // first second would be at least 0.1 s old.
  for (const Particle& p : ps.particles()) EXPECT_LT(p.age(), 0.05f);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
  auto& ps = MakeEmitter();
  ps.main.startLifetime = 0.5f;
  ps.emission.rateOverTime = 40.0f;
  Frames(120);
  // Steady state: rate times lifetime.
  EXPECT_NEAR(ps.particleCount(), 20, 1);
  // A particle past its lifetime must be gone by the end of the step that ages it, not one frame
  // later.
  for (const Particle& p : ps.particles()) EXPECT_LE(p.age(), 0.5f);
}

TEST_F(ParticleTest, StartLifetimeBetweenTwoConstantsStaysInRange) {
  auto& ps = MakeEmitter();
  ps.main.startLifetime = MinMaxCurve(2.0f, 3.0f);
  ps.main.startSize = MinMaxCurve(0.5f, 1.5f);
  ps.Emit(200);
  // The minima start above the range and the maxima below it, so the first particle replaces all
  // four.
  float minLife = 10, maxLife = 0, minSize = 10, maxSize = 0;
  for (const Particle& p : ps.particles()) {
    minLife = std::min(minLife, p.startLifetime);
    maxLife = std::max(maxLife, p.startLifetime);
    minSize = std::min(minSize, p.startSize);
    maxSize = std::max(maxSize, p.startSize);
  }
  EXPECT_GE(minLife, 2.0f);
  EXPECT_LE(maxLife, 3.0f);
  EXPECT_GT(maxLife - minLife, 0.5f);  // actually drawn, not a constant
  EXPECT_GE(minSize, 0.5f);
  EXPECT_LE(maxSize, 1.5f);
  EXPECT_GT(maxSize - minSize, 0.5f);
}

TEST_F(ParticleTest, GravityPullsWorldParticlesDownFromRest) {
  auto& ps = MakeEmitter();
  // Keeps the emitter from starting by itself, so the particle emitted by hand is the one
  // measured.
  ps.main.playOnAwake = false;
  ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
  ps.main.gravityModifier = 1.0f;
  ps.transform().SetPosition({0, 10, 0});
  ps.Emit(1);
  Frames(60);
  ASSERT_EQ(ps.particleCount(), 1);
  // Updating the velocity before the position makes 60 steps sum to 9.81 * 60 * 61 / 2 / 3600 =
  // 4.99 m instead of 4.905 m. That difference of 0.08 m fits inside the tolerance of 0.1. The
  // velocity has no such error, hence its tighter bound.
  const Particle& p = ps.particles()[0];
  // Semi-implicit Euler at 60 Hz lands within a few centimetres of 1/2 g t².
  EXPECT_NEAR(p.position.y, 10.0f - 0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
  auto& local = MakeEmitter("Local");
  auto& world = MakeEmitter("World");
  world.main.simulationSpace = ParticleSystem::SimulationSpace::World;
  local.main.playOnAwake = world.main.playOnAwake = false;
  local.Emit(1);
  world.Emit(1);
  // The emitters move after emitting. A local particle is stored relative to its emitter and moves
  // along to x = 5, while a world particle keeps the place where it was born.
  local.transform().SetPosition({5, 0, 0});
  world.transform().SetPosition({5, 0, 0});
  Frames(1);
  EXPECT_NEAR(local.WorldPosition(local.particles()[0]).x, 5.0f, 1e-5f);
  EXPECT_NEAR(world.WorldPosition(world.particles()[0]).x, 0.0f, 1e-5f);
}

TEST_F(ParticleTest, ConeEmitsFromItsDiscWithinItsAngle) {
  auto& ps = MakeEmitter();
  ps.main.playOnAwake = false;
  ps.main.startSpeed = 1.0f;
  ps.shape.enabled = true;
  ps.shape.shapeType = ParticleSystem::ShapeType::Cone;
  ps.shape.radius = 2.0f;
  ps.shape.angle = 30.0f;
  ps.Emit(300);
  float widest = 0;
  for (const Particle& p : ps.particles()) {
    // Local space is in use, so positions are relative to the emitter: the base disc lies in the
    // plane z = 0 and the cone opens along forward.
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
    EXPECT_LE(glm::length(Vector2(p.position.x, p.position.y)), 2.0f + 1e-4f);
    float angle = Math::Angle(Math::Forward, p.velocity);
    EXPECT_LE(angle, 30.0f + 1e-2f);
    widest = std::max(widest, angle);
  }
  // With 300 particles some must come near the rim of the cone. This fails if all of them fly
  // almost straight ahead, which the upper bound alone would accept.
  EXPECT_GT(widest, 20.0f);
}

TEST_F(ParticleTest, SphereEmitsOutwardsFromInsideItsRadius) {
  auto& ps = MakeEmitter();
  ps.main.playOnAwake = false;
  ps.main.startSpeed = 2.0f;
  ps.shape.enabled = true;
  ps.shape.shapeType = ParticleSystem::ShapeType::Sphere;
  ps.shape.radius = 1.5f;
  ps.Emit(300);
  bool below = false, above = false;
  for (const Particle& p : ps.particles()) {
    EXPECT_LE(glm::length(p.position), 1.5f + 1e-4f);
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    // A position and velocity pointing the same way mean the particle flies away from the centre.
    // The small negative margin allows for rounding when it starts very near the centre.
    EXPECT_GT(glm::dot(p.position, p.velocity), -1e-4f);
    // At speed 2, a z component beyond 1 in both directions shows that the whole sphere is used
    // and not just one half.
    below |= p.velocity.z < -1.0f;
    above |= p.velocity.z > 1.0f;
  }
  EXPECT_TRUE(below && above);
}

TEST_F(ParticleTest, SimulationSpeedAndTimeScaleSlowTheEmitter) {
  auto& normal = MakeEmitter("Normal");
  auto& slow = MakeEmitter("Slow");
  auto& unscaled = MakeEmitter("Unscaled");
  normal.emission.rateOverTime = slow.emission.rateOverTime = unscaled.emission.rateOverTime = 20.0f;
  slow.main.simulationSpeed = 0.5f;
  unscaled.main.useUnscaledTime = true;
  Frames(60);
  EXPECT_NEAR(normal.particleCount(), 20, 1);
  EXPECT_NEAR(slow.particleCount(), 10, 1);

  // A time scale of 0 halts the two emitters on scaled time at 20 and 10, while the unscaled one
  // goes on from 20 to 40.
  testsupport::Clock::SetTimeScale(0.0f);
  Frames(60);
  EXPECT_NEAR(normal.particleCount(), 20, 1);
  EXPECT_NEAR(slow.particleCount(), 10, 1);
  EXPECT_NEAR(unscaled.particleCount(), 40, 1);
  // The scale is set through a static call and is not tied to this test's emitters, so it is put
  // back by hand.
  testsupport::Clock::SetTimeScale(1.0f);
}

TEST_F(ParticleTest, OneShotEmitterStopsPlayingWhenItsLastParticleDies) {
  auto& ps = MakeEmitter();
  ps.main.looping = false;
  ps.main.duration = 0.5f;
  ps.main.startLifetime = 0.25f;
  ps.emission.rateOverTime = 40.0f;
  // 20 frames are 0.33 s, inside the duration of 0.5 s. After 35 frames (0.58 s) emission is over,
  // but particles born late live until about 0.75 s. After 55 frames (0.92 s) the last one is
  // dead, and only then does the emitter count as stopped.
  Frames(20);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  Frames(15);  // past the duration, particles still alive
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_GT(ps.particleCount(), 0);
  Frames(20);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutClearRemovesThem) {
  auto& ps = MakeEmitter();
  ps.emission.rateOverTime = 30.0f;
  Frames(30);
  int before = ps.particleCount();
  ps.Stop();
  Frames(30);
  // Unlike a one-shot emitter that runs out, a stopped one no longer counts as playing even though
  // its particles are still alive.
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), before);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);

  ps.Play();
  Frames(30);
  EXPECT_GT(ps.particleCount(), 0);
  // This form removes the living particles in the same call, with no frame needed in between.
  ps.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, ClearKeepsPlaying) {
  auto& ps = MakeEmitter();
  ps.emission.rateOverTime = 30.0f;
  Frames(30);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());
  Frames(30);
  // Clearing leaves the emission running, so half a second at 30 per second brings 15 new
  // particles.
  EXPECT_NEAR(ps.particleCount(), 15, 1);
}

TEST_F(ParticleTest, PlayOnAwakeAndActivation) {
  auto& ps = MakeEmitter();
  ps.main.playOnAwake = false;
  ps.emission.rateOverTime = 30.0f;
  Frames(30);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);

  ps.main.playOnAwake = true;
  // The flag takes effect when the object becomes active, so the object is switched off and on
  // again to have it read anew.
  ps.gameObject().SetActive(false);
  ps.gameObject().SetActive(true);
  Frames(30);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_GT(ps.particleCount(), 0);

  // Deactivated particles vanish with their object and do not simulate.
  ps.gameObject().SetActive(false);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, PlayStopAndClearReachChildEmitters) {
  auto& parent = MakeEmitter("Parent");
  auto& child = MakeEmitter("Child", &parent.gameObject());
  parent.main.playOnAwake = child.main.playOnAwake = false;
  child.emission.rateOverTime = 30.0f;
  Frames(1);
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  Frames(30);
  EXPECT_GT(child.particleCount(), 0);
  parent.Clear();
  EXPECT_EQ(child.particleCount(), 0);
  parent.Stop();
  EXPECT_FALSE(child.isPlaying());
  // Passing false keeps the call to this emitter. Without an argument, Play, Stop and Clear also
  // reach emitters on child objects.
  parent.Play(false);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, PauseFreezesParticlesAndPlayResumes) {
  auto& ps = MakeEmitter();
  ps.main.startSpeed = 1.0f;
  ps.emission.rateOverTime = 30.0f;
  Frames(30);
  ps.Pause();
  int count = ps.particleCount();
  // While paused nothing is born, moved or removed, so front() is the same particle before and
  // after, and its position can be compared exactly.
  float z = ps.particles().front().position.z;
  Frames(30);
  EXPECT_EQ(ps.particleCount(), count);
  EXPECT_EQ(ps.particles().front().position.z, z);
  ps.Play();
  Frames(30);
  EXPECT_GT(ps.particleCount(), count);
}

TEST_F(ParticleTest, FixedSeedReplaysTheSameParticles) {
  // Both emitters get seed 7 from MakeEmitter and make the same calls in the same order, so the
  // random speeds and directions must match exactly. An extra random draw in just one of them
  // would shift the values after it.
  auto run = [&](const std::string& name) {
    auto& ps = MakeEmitter(name);
    ps.main.playOnAwake = false;
    ps.shape.enabled = true;
    ps.main.startSpeed = MinMaxCurve(1.0f, 3.0f);
    ps.Play();
    ps.Emit(5);
    std::vector<Vector3> v;
    for (auto& p : ps.particles()) v.push_back(p.velocity);
    return v;
  };
  EXPECT_EQ(run("A"), run("B"));
}

TEST_F(ParticleTest, TemplateReadsShorthandValues) {
  // The shorthand forms side by side: the pair [0.5, 2] becomes a range with minimum 0.5 and
  // maximum 2, the bare 3 becomes a constant, and an object with a mode spells the same kind of
  // value out in full.
  Json node = Json::parse(R"({
    "name": "Cloud",
    "components": [{"type": "ParticleSystem",
      "main": {"startSize": [0.5, 2], "startSpeed": 3, "maxParticles": 40,
               "startColor": {"r": 1, "g": 0.5, "b": 0, "a": 1}},
      "emission": {"rateOverTime": {"mode": 0, "constant": 12},
                   "bursts": [{"time": 0.5, "count": 8, "cycleCount": 2}]},
      "shape": {"shapeType": 1, "radius": 0.3},
      "collision": {"enabled": true, "sendCollisionMessages": true}}]
  })");
  auto result = InstantiateJson(scene(), node, "Cloud.json");
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  auto* ps = result.root->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->main.startSize.mode, MinMaxCurve::Mode::TwoConstants);
  EXPECT_EQ(ps->main.startSize.constantMin, 0.5f);
  EXPECT_EQ(ps->main.startSize.constantMax, 2.0f);
  EXPECT_EQ(ps->main.startSpeed.constant, 3.0f);
  EXPECT_EQ(ps->main.startColor.color, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(ps->emission.rateOverTime.constant, 12.0f);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].cycleCount, 2);
  EXPECT_EQ(ps->shape.shapeType, ParticleSystem::ShapeType::Sphere);
  EXPECT_TRUE(ps->collision.sendCollisionMessages);
  EXPECT_EQ(ps->main.startSize.ToString(), "0.5..2");

  Json bad = Json::parse(R"({"name": "Bad", "components": [{"type": "ParticleSystem",
      "main": {"startSize": {"mode": 3}, "startSpeed": "fast"}}]})");
  auto broken = InstantiateJson(scene(), bad, "Bad.json");
  // One error for the unknown mode and one for the text where a number belongs: reading goes on
  // after the first mistake, so both are reported together.
  EXPECT_EQ(broken.errors.size(), 2u);
}

TEST_F(ParticleTest, ClonedEmitterCarriesItsSettings) {
  auto& ps = MakeEmitter();
  ps.main.startSize = MinMaxCurve(1.0f, 2.0f);
  ps.emission.bursts = {MakeBurst(0, 3)};
  // Cloned before the first frame, so the copy still has its burst at time 0 ahead of it and fires
  // its own 3 particles.
  GameObject& copy = scene().Clone(ps.gameObject());
  auto* cloned = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->main.startSize, ps.main.startSize);
  Frames(1);
  EXPECT_EQ(cloned->particleCount(), 3);
}

}  // namespace
