/*
 * Times whole engine frames of 1/60 s over particle scenes. One benchmark varies the number of
 * emitters without collisions, the other bounces a single cloud between ground, walls and roof.
 * Both run 120 untimed frames first, so that the timed ones see a settled number of particles.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

EngineConfig ParticleBenchConfig() { return testsupport::HeadlessConfig("bench"); }

/// One frame of a scene with range(0) emitters at a steady 500 particles each
/// (fart clouds and hazard nozzles), without collisions.
void BM_ParticleFrame(benchmark::State& state) {
  Engine engine(ParticleBenchConfig());
  ParticleSystemManager::Install(engine);
  for (int i = 0; i < state.range(0); ++i) {
    auto& ps = engine.scene().CreateGameObject("Emitter").AddComponent<ParticleSystem>();
    // Lifetimes average 1 s, so a rate of 500 per second settles at about 500 live particles per
    // emitter.
    ps.main.startLifetime = MinMaxCurve(0.8f, 1.2f);
    ps.main.startSize = MinMaxCurve(0.2f, 0.6f);
    ps.main.gravityModifier = 0.3f;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = 500.0f;
    ps.sizeOverLifetime.enabled = true;
  }
  // 120 frames are 2 s, longer than the longest lifetime of 1.2 s, so deaths have caught up with
  // births.
  for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);  // reach the steady state
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  // Items are particles estimated from the rate, not counted: 32 emitters give 16000 per frame.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 500);
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(8)->Arg(32);

/// One frame of a fart cloud of about 300 colliding particles in a stage box
/// (a ground, two walls, a roof), with collision messages on.
void BM_ParticleCollisionFrame(benchmark::State& state) {
  Engine engine(ParticleBenchConfig());
  engine.AddSystem<PhysicsSystem>();
  ParticleSystemManager::Install(engine);
  // Takes the centre and the full size. The ground at y = -0.5 with height 1 has its top at 0, the
  // roof's underside is at 8, and the walls' inner faces are at x = -5 and 5.
  auto wall = [&](Vector3 at, Vector3 size) {
    auto& go = engine.scene().CreateGameObject("Wall");
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>().size = size;
  };
  wall({0, -0.5f, 0}, {20, 1, 4});
  wall({0, 8.5f, 0}, {20, 1, 4});
  wall({-5.5f, 4, 0}, {1, 10, 4});
  wall({5.5f, 4, 0}, {1, 10, 4});
  auto& ps = engine.scene().CreateGameObject("Cloud").AddComponent<ParticleSystem>();
  ps.transform().SetPosition({0, 2, 0});
  ps.main.startLifetime = 1.0f;
  ps.main.startSpeed = MinMaxCurve(4.0f, 8.0f);
  ps.main.startSize = MinMaxCurve(0.2f, 0.5f);
  ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
  ps.main.gravityModifier = 0.5f;
  ps.shape.shapeType = ParticleSystem::ShapeType::Sphere;
  ps.shape.radius = 0.2f;
  ps.emission.rateOverTime = 300.0f;
  ps.collision.enabled = true;
  ps.collision.bounce = 0.5f;
  ps.collision.sendCollisionMessages = true;
  for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  // The live count after the last frame, to check against the expected 300.
  state.counters["particles"] = ps.particleCount();
}
BENCHMARK(BM_ParticleCollisionFrame);

}  // namespace
