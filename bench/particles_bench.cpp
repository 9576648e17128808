#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"

using namespace engine;

namespace {

EngineConfig ParticleBenchConfig() {
  EngineConfig c;
  c.headless = true;
  c.writeLogFile = false;
  c.usePreferencesFile = false;
  c.logLevel = LogLevel::Exception;
  c.dataDir = std::filesystem::temp_directory_path() / "fartgame-bench";
  return c;
}

/// One frame of a scene with range(0) emitters at a steady 500 particles each
/// (fart clouds and hazard nozzles), without collisions.
void BM_ParticleFrame(benchmark::State& state) {
  Engine engine(ParticleBenchConfig());
  ParticleSystemManager::Install(engine);
  for (int i = 0; i < state.range(0); ++i) {
    auto& ps = engine.scene().CreateGameObject("Emitter").AddComponent<ParticleSystem>();
    ps.main.startLifetime = MinMaxCurve(0.8f, 1.2f);
    ps.main.startSize = MinMaxCurve(0.2f, 0.6f);
    ps.main.gravityModifier = 0.3f;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = 500.0f;
    ps.sizeOverLifetime.enabled = true;
  }
  for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);  // reach the steady state
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 500);
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
