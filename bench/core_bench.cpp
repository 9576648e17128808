/*
 * Times three costs of the engine core on a headless engine: reading a world pose through a deep
 * parent chain, building an object tree from a JSON template, and running a frame over many
 * components. Each benchmark builds its own engine and scene before the timed loop. Spinner is the
 * component the last two share, and its registration lets the template name it as a string.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

EngineConfig BenchConfig() { return testsupport::HeadlessConfig("bench"); }

class Spinner : public Behaviour {
 public:
  float speed = 90;
  void Update() override { transform().Rotate({0, speed * Time::deltaTime(), 0}); }
  REFLECT(speed)
};
REGISTER_COMPONENT(Spinner)

/// Moving the root of a 64-deep chain and reading the leaf's world pose.
void BM_DeepHierarchyWorldUpdate(benchmark::State& state) {
  Engine engine(BenchConfig());
  GameObject* parent = nullptr;
  GameObject* root = nullptr;
  // Each object hangs on the one before, so parent ends as the leaf. The argument must be at least
  // 1, or root stays null.
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = engine.scene().CreateGameObject("n", parent);
    o.transform().SetLocalPosition({0, 1, 0});
    o.transform().SetLocalRotation(Math::Euler(0, 5, 0));
    if (!root) root = &o;
    parent = &o;
  }
  float x = 0;
  for (auto _ : state) {
    // x grows on every pass, so the leaf's pose has to be worked out from a changed root.
    root->transform().SetPosition({x += 0.01f, 0, 0});
    benchmark::DoNotOptimize(parent->transform().position());
  }
}
BENCHMARK(BM_DeepHierarchyWorldUpdate)->Arg(64);

/// A 50-object tree with a component on each node, instantiated from its template.
void BM_InstantiateTemplate50(benchmark::State& state) {
  Engine engine(BenchConfig());
  Json root = {{"name", "Root"}, {"children", Json::array()}};
  for (int i = 0; i < 7; ++i) {
    Json branch = {{"name", "Branch" + std::to_string(i)},
                   {"position", {{"x", i}, {"y", 0}, {"z", 0}}},
                   {"components", Json::array({{{"type", "Spinner"}, {"speed", 10 + i}}})},
                   {"children", Json::array()}};
    for (int j = 0; j < 6; ++j) {
      branch["children"].push_back({{"name", "Leaf" + std::to_string(j)},
                                    {"components", Json::array({{{"type", "Spinner"}, {"speed", j}}})}});
    }
    root["children"].push_back(branch);
  }
  Template tmpl("bench/Tree", root);  // 1 + 7 + 42 = 50 objects
  for (auto _ : state) {
    auto result = Instantiate(engine.scene(), tmpl);
    // Teardown is kept off the clock, and without it the scene would grow by 50 objects per
    // iteration.
    state.PauseTiming();
    engine.scene().DestroyImmediate(*result.root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate50);

/// One whole frame of the loop with 1000 active behaviours.
void BM_FrameWith1000Components(benchmark::State& state) {
  Engine engine(BenchConfig());
  for (int i = 0; i < 1000; ++i) engine.scene().CreateGameObject("s").AddComponent<Spinner>();
  // One untimed frame takes the first-frame work of the new components out of the measurement.
  engine.Frame();
  for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_FrameWith1000Components);

}  // namespace
