// Tweens and animators as a busy level drives them: one frame's pass over many.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "support/HeadlessConfig.h"

namespace {

// The caller owns the engine, so each benchmark gets a fresh scene that dies with the function.
// Tweens are installed here, before a benchmark creates its first one.
std::unique_ptr<engine::Engine> QuietEngine() {
  engine::EngineConfig config = testsupport::HeadlessConfig("motion-bench", engine::LogLevel::Information);
  engine::Log::SetMinimumPrintedLevel(engine::LogLevel::Error);
  auto e = std::make_unique<engine::Engine>(config);
  engine::InstallTweens(*e);
  return e;
}

// N endless back-and-forth moves, one update pass per iteration.
void BM_TweenMovePass(benchmark::State& state) {
  auto e = QuietEngine();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& t = e->scene().CreateGameObject("t" + std::to_string(i)).transform();
    // Durations differ by a millisecond each, from 1 s up to 1.999 s for 1000 tweens, so the
    // turning points spread over many passes instead of falling on the same one. Endless loops
    // keep the number of live tweens constant.
    engine::Tween::Move(t, {1, 2, 3}, 1.0f + 0.001f * i).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) engine::Tween::Update(engine::UpdateType::Normal, 1.0f / 60.0f, 1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
  // The endless tweens target transforms in this engine's scene, so they are killed while the
  // engine still exists.
  engine::Tween::KillAll(false, true);
}
BENCHMARK(BM_TweenMovePass)->Arg(100)->Arg(1000);

// N endless sequences of a punch (three moves, a callback).
void BM_TweenSequencePass(benchmark::State& state) {
  auto e = QuietEngine();
  const int n = static_cast<int>(state.range(0));
  int calls = 0;
  for (int i = 0; i < n; ++i) {
    auto& t = e->scene().CreateGameObject("glove" + std::to_string(i)).transform();
    // One round lasts 0.5 + 0.2 + 0.5 = 1.2 s, which is 72 passes at 1/60 s, so each sequence runs
    // its callback about once in 72 iterations.
    engine::Tween::Sequence()
        .Append(engine::Tween::Move(t, {-1, 0, 0}, 0.5f).SetEase(engine::Ease::OutBack))
        .Append(engine::Tween::Move(t, {3, 0, 0}, 0.2f).SetEase(engine::Ease::Linear))
        .Append(engine::Tween::Move(t, {0, 0, 0}, 0.5f))
        .AppendCallback([&calls] { ++calls; })
        .SetLoops(-1);
  }
  for (auto _ : state) engine::Tween::Update(engine::UpdateType::Normal, 1.0f / 60.0f, 1.0f / 60.0f);
  // An item is one whole sequence, not one of its moves.
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(calls);
  // The callbacks hold a reference to the local calls, so the sequences must be gone before this
  // function returns.
  engine::Tween::KillAll(false, true);
}
BENCHMARK(BM_TweenSequencePass)->Arg(100);

// N humanoids running, one Advance each per iteration.
void BM_AnimatorAdvance(benchmark::State& state) {
  auto e = QuietEngine();
  const int n = static_cast<int>(state.range(0));
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < n; ++i) {
    auto& root = e->scene().CreateGameObject("npc");
    engine::Transform* parent = &root.transform();
    // Each bone becomes the child of the previous one, which gives the path
    // Hips/Spine/Chest/Neck/Head. The Find calls below depend on these exact names and this order.
    for (const char* bone : {"Hips", "Spine", "Chest", "Neck", "Head"}) {
      parent = &e->scene().CreateGameObject(bone, &parent->gameObject()).transform();
    }
    engine::Transform* chest = root.transform().Find("Hips/Spine/Chest");
    engine::Transform* hips = root.transform().Find("Hips");
    // Arms hang from the chest and legs from the hips. With the root and the five spine bones that
    // makes 1 + 5 + 12 = 18 objects per humanoid.
    for (const char* side : {"Left", "Right"}) {
      auto* p = chest;
      for (const char* bone : {"UpperArm", "LowerArm", "Hand"}) {
        p = &e->scene().CreateGameObject(std::string(side) + bone, &p->gameObject()).transform();
      }
      p = hips;
      for (const char* bone : {"UpperLeg", "LowerLeg", "Foot"}) {
        p = &e->scene().CreateGameObject(std::string(side) + bone, &p->gameObject()).transform();
      }
    }
    auto& a = root.AddComponent<engine::Animator>();
    a.controller.layers.push_back({"Base Layer", 1.0f, "", {{"Default", "PanicRun", 1.0f}}});
    animators.push_back(&a);
  }
  for (auto _ : state) {
    // Advance is called directly, so the rest of an engine frame stays out of the time.
    for (auto* a : animators) a->Advance(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorAdvance)->Arg(20);

}  // namespace
