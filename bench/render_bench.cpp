#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiDrawList.h"
#include "support/HeadlessConfig.h"

// Every heap allocation in the process is counted, so the render loop can
// show that a steady frame allocates nothing. One relaxed increment per
// allocation costs the other benchmarks in this binary nothing measurable.
namespace {
std::atomic<long long> g_allocations{0};
}
#pragma GCC diagnostic push
// These replace the global allocation functions, so malloc and free do pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace engine;

namespace {

EngineConfig BenchConfig() { return testsupport::HeadlessConfig("bench", LogLevel::Warning); }

/// A level-sized scene: ground and walls, about 200 renderers laid out in the
/// x-y plane (toon characters' parts with outlines, lit props), the camera
/// behind at negative z, the sun casting shadows, an aiming line, a trail,
/// a particle cloud and a HUD of quads.
void BuildLevel(Scene& scene) {
  auto& cam = scene.CreateGameObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 10, -30});
  cam.transform().SetEulerAngles({8, 0, 0});
  cam.AddComponent<Camera>().fieldOfView = 50;
  auto& sun = scene.CreateGameObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>();

  auto lit = std::make_shared<Material>("Lit");
  auto makeToon = [](Color c) {
    auto m = std::make_shared<Material>("Toon");
    m->SetColor("_Color", c);
    m->SetFloat("_OutlineWidth", 1.5f);
    return m;
  };
  std::shared_ptr<Material> toons[4] = {makeToon({1, 0.6f, 0.3f}), makeToon({0.3f, 0.8f, 1}), makeToon({1, 0.9f, 0.2f}),
                                        makeToon({0.5f, 1, 0.5f})};
  auto add = [&](const char* mesh, Vector3 position, Vector3 scale, std::shared_ptr<Material> material) {
    auto& go = scene.CreateGameObject(mesh);
    go.transform().SetPosition(position);
    go.transform().SetLocalScale(scale);
    auto& r = go.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetSharedMaterial(std::move(material));
    return &r;
  };
  add("Cube", {0, -0.5f, 0}, {30, 1, 6}, lit);   // ground
  add("Cube", {-15, 10, 0}, {1, 22, 6}, lit);    // walls
  add("Cube", {15, 10, 0}, {1, 22, 6}, lit);
  add("Cube", {0, 10, 3}, {30, 22, 1}, lit);     // back
  int count = 4;
  // Characters: 12 bodies of 8 parts (capsules and spheres), many with their own material instance.
  for (int c = 0; c < 12; ++c) {
    Vector3 base(-12.0f + static_cast<float>(c % 6) * 4.8f, 1.0f + static_cast<float>(c / 6) * 8.0f, 0);
    auto material = toons[c % 4];
    for (int p = 0; p < 8; ++p) {
      const char* mesh = p == 0 ? "Sphere" : "Capsule";
      Vector3 offset(static_cast<float>(p % 3 - 1) * 0.5f, 2.2f - static_cast<float>(p) * 0.3f, 0);
      auto* r = add(mesh, base + offset, Vector3(0.4f), material);
      if (c % 3 == 0) r->material().SetColor("_OutlineColor", {0.2f, 0, 0.4f, 1});
      ++count;
    }
  }
  // Props: boxes, cylinders, coins.
  for (int i = 0; count < 200; ++i, ++count) {
    const char* mesh = i % 3 == 0 ? "Cylinder" : i % 3 == 1 ? "Cube" : "Sphere";
    Vector3 p(-13.0f + static_cast<float>(i % 13) * 2.1f, 0.5f + static_cast<float>(i / 13) * 2.5f, -1.0f);
    add(mesh, p, Vector3(0.6f), i % 2 ? lit : toons[i % 4]);
  }
  auto& aim = scene.CreateGameObject("Aim").AddComponent<LineRenderer>();
  aim.SetPositions({{-3, 2, -1}, {4, 6, -1}});
  aim.SetWidth(0.1f);
  auto& trailObject = scene.CreateGameObject("Trail");
  auto& trail = trailObject.AddComponent<TrailRenderer>();
  trail.startWidth = 0.3f;
  for (int i = 0; i < 30; ++i) trail.AddPosition({std::sin(i * 0.2f) * 3, 5 + i * 0.1f, -2});
}

void SubmitOverlay() {
  UiDrawList::Clear();
  ParticleDrawList::Clear();
  ParticleDrawList::Begin();
  for (int i = 0; i < 60; ++i) {
    ParticleDrawList::Add({{std::cos(i * 0.4f) * 2, 3 + i * 0.05f, -1.5f}, 0.5f, {0.6f, 0.9f, 0.3f, 0.6f}});
  }
  for (int i = 0; i < 20; ++i) {
    UiQuad q;
    float x = 40.0f + static_cast<float>(i % 5) * 200, y = 1600.0f + static_cast<float>(i / 5) * 70;
    q.corners[0] = {x, y};
    q.corners[1] = {x + 180, y};
    q.corners[2] = {x + 180, y + 60};
    q.corners[3] = {x, y + 60};
    q.color = {0, 0, 0, 0.4f};
    UiDrawList::Add(q);
  }
}

/// Empties the process-wide draw lists and resets the quality settings however
/// the benchmark ends (a skip too), so the next one starts clean.
struct RenderStateReset {
  ~RenderStateReset() {
    UiDrawList::Clear();
    ParticleDrawList::Clear();
    QualitySettings::Reset();
  }
};

/// Builds the level with its overlay, draws it once so that the timed frames
/// find everything made, then times each offscreen frame with its GPU work
/// (and counts its allocations when asked). False, and the benchmark skipped,
/// without an OpenGL context.
bool TimeLevelFrames(benchmark::State& state, Engine& engine, RenderSystem& render, long long* allocations = nullptr) {
  BuildLevel(engine.scene());
  SubmitOverlay();
  if (!render.RenderOffscreen()) {
    state.SkipWithError("no OpenGL context");
    return false;
  }
  render.FinishGpu();
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    long long before = g_allocations.load(std::memory_order_relaxed);
    render.RenderOffscreen();
    render.FinishGpu();
    if (allocations) *allocations += g_allocations.load(std::memory_order_relaxed) - before;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetLabel(QualitySettings::current().name + " on " + render.rendererName());
  state.counters["frame_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
  return true;
}

/// One offscreen frame of the level at 1080 x 1920, GPU work included.
/// Argument: quality level (0 Low, 1 Medium, 2 High).
void BM_RenderLevelFrame(benchmark::State& state) {
  Engine engine(BenchConfig());
  RenderStateReset reset;
  RenderConfig config;
  auto& render = InstallRendering(engine, config);
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  long long allocations = 0;
  if (!TimeLevelFrames(state, engine, render, &allocations)) return;
  const RenderStats& s = render.lastStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["shadow_draws"] = s.shadowDraws;
  state.counters["outlines"] = s.outlineDraws;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderLevelFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The per-frame work a headless run does without drawing: trails, the
/// visibility pass with its messages, emptying the draw lists.
void BM_HeadlessFrameRenderWork(benchmark::State& state) {
  Engine engine(BenchConfig());
  auto& render = InstallRendering(engine, RenderConfig{});
  BuildLevel(engine.scene());
  engine.Frame();
  long long allocations = 0;
  for (auto _ : state) {
    long long before = g_allocations.load(std::memory_order_relaxed);
    render.OnLateUpdate();
    render.OnRender();
    render.OnFrameEnd();
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["renderers"] = static_cast<double>(Renderer::All().size());
}
BENCHMARK(BM_HeadlessFrameRenderWork)->Unit(benchmark::kMicrosecond);

/// The same level at the render resolution a 1080 x 1920, 400 dpi phone gets
/// (676 x 1200) at Medium, on whatever GL the machine has (llvmpipe here).
/// Argument: render scale in percent, so a scale change shows what it saves.
void BM_RenderPhoneFrame(benchmark::State& state) {
  Engine engine(BenchConfig());
  RenderStateReset reset;
  RenderConfig config;
  config.screenWidth = 676;
  config.screenHeight = 1200;
  config.quality = "Medium";
  auto& render = InstallRendering(engine, config);
  QualitySettings::SetQualityLevel("Medium");
  QualitySettings::SetRenderScale(static_cast<float>(state.range(0)) / 100.0f);
  TimeLevelFrames(state, engine, render);
}
BENCHMARK(BM_RenderPhoneFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
