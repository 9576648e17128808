#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/StandaloneInputModule.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

EngineConfig BenchConfig() { return testsupport::HeadlessConfig("bench"); }

GameObject& Node(Scene& scene, GameObject& parent, const char* name, Vector2 at, Vector2 size) {
  GameObject& go = scene.CreateGameObject(name, &parent);
  auto& rt = go.AddComponent<RectTransform>();
  rt.anchoredPosition = at;
  rt.sizeDelta = size;
  return go;
}

/// A game HUD's worth of UI: money, three upgrade buttons with price and
/// level labels, two result images, a pool of ten hidden combo words and a
/// panel of 40 icons.
struct Hud {
  GameObject* canvas = nullptr;
  Text* money = nullptr;
  explicit Hud(Scene& scene) {
    Screen::Configure({});
    canvas = &scene.CreateGameObject("Hud");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject& m = Node(scene, *canvas, "Money", {300, 850}, {400, 100});
    money = &m.AddComponent<Text>();
    money->text = "1000 $";
    money->fontSize = 64;
    for (int i = 0; i < 3; ++i) {
      GameObject& b = Node(scene, *canvas, "Upgrade", {-300.0f + 300.0f * i, -700}, {250, 250});
      b.AddComponent<Image>();
      b.AddComponent<Button>();
      auto& price = Node(scene, b, "Price", {0, -80}, {250, 60}).AddComponent<Text>();
      price.text = "-120$";
      price.fontSize = 40;
      price.raycastTarget = false;
      auto& level = Node(scene, b, "Level", {0, 60}, {250, 60}).AddComponent<Text>();
      level.text = "Lv.12";
      level.fontSize = 40;
      level.raycastTarget = false;
    }
    for (const char* name : {"Clear", "Failed"}) Node(scene, *canvas, name, {0, 200}, {800, 400}).AddComponent<Image>();
    for (int i = 0; i < 10; ++i) {
      GameObject& word = Node(scene, *canvas, "Combo", {0, 0}, {400, 120});
      word.AddComponent<Text>().text = "GREAT!";
      word.SetActive(false);
    }
    GameObject& panel = Node(scene, *canvas, "Panel", {0, 0}, {1000, 1000});
    panel.AddComponent<Image>();
    for (int i = 0; i < 40; ++i) {
      Node(scene, panel, "Icon", {-450.0f + 100.0f * (i % 10), -450.0f + 100.0f * (i / 10)}, {80, 80})
          .AddComponent<Image>();
    }
  }
};

/// One frame's UI work for the renderer: layout of every canvas and its quads.
void BM_UiSubmitHud(benchmark::State& state) {
  Engine engine(BenchConfig());
  Hud hud(engine.scene());
  UiRenderSystem::Submit();
  for (auto _ : state) {
    UiRenderSystem::Submit();
    benchmark::DoNotOptimize(UiDrawList::quads().data());
  }
  state.counters["quads"] = static_cast<double>(UiDrawList::quads().size());
}
BENCHMARK(BM_UiSubmitHud);

/// The same with the money label changing every frame (a coin counter).
void BM_UiSubmitHudWithChangingText(benchmark::State& state) {
  Engine engine(BenchConfig());
  Hud hud(engine.scene());
  int money = 0;
  for (auto _ : state) {
    hud.money->text = std::to_string(money++ % 100000) + " $";
    UiRenderSystem::Submit();
    benchmark::DoNotOptimize(UiDrawList::quads().data());
  }
}
BENCHMARK(BM_UiSubmitHudWithChangingText);

/// An event system, and a pointer on the HUD's first upgrade button.
struct PointerOnFirstUpgrade {
  explicit PointerOnFirstUpgrade(Scene& scene)
      : system(scene.CreateGameObject("EventSystem").AddComponent<EventSystem>()), data(&system) {
    data.position = {540 - 300 + 10, 960 - 700};
  }
  EventSystem& system;
  PointerEventData data;
};

/// What lies under one pointer: every caster asked and the hits sorted.
void BM_UiRaycastAll(benchmark::State& state) {
  Engine engine(BenchConfig());
  Hud hud(engine.scene());
  PointerOnFirstUpgrade pointer(engine.scene());
  std::vector<RaycastResult> results;
  for (auto _ : state) {
    pointer.system.RaycastAll(pointer.data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits"] = static_cast<double>(results.size());
}
BENCHMARK(BM_UiRaycastAll);

/// Ten fingers' casts in a frame whose first change to the hierarchy (a
/// combo word shown or hidden) makes the canvas walk its tree once again.
void BM_UiTenRaycastsAfterAHierarchyChange(benchmark::State& state) {
  Engine engine(BenchConfig());
  Hud hud(engine.scene());
  PointerOnFirstUpgrade pointer(engine.scene());
  Transform* word = hud.canvas->transform().Find("Combo");
  if (!word) {
    state.SkipWithError("the HUD has no combo word");
    return;
  }
  std::vector<RaycastResult> results;
  bool shown = false;
  for (auto _ : state) {
    shown = !shown;
    word->gameObject().SetActive(shown);
    for (int finger = 0; finger < 10; ++finger) {
      pointer.system.RaycastAll(pointer.data, results);
      benchmark::DoNotOptimize(results.data());
    }
  }
}
BENCHMARK(BM_UiTenRaycastsAfterAHierarchyChange);

}  // namespace
