#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/events/EventSystem.h"
#include "kit/input/FullScreenInputHandler.h"
#include "kit/input/MultiPointerInputModule.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

constexpr int kFingers = 10;
constexpr int kColumns = 10, kRows = 10;  // 100 buttons over the whole screen
constexpr float kCellWidth = 1080.0f / kColumns, kCellHeight = 1920.0f / kRows;

EngineConfig BenchConfig() { return testsupport::HeadlessConfig("bench"); }

/// A portrait screen tiled with 100 buttons on one canvas, the full-screen
/// handler behind them, and the multi-pointer module on the event system.
struct TouchScene {
  explicit TouchScene(Engine& engine) {
    Screen::Configure({});
    Input::Reset();
    Input::SetMousePresent(false);
    Scene& scene = engine.scene();
    GameObject& canvasGo = scene.CreateGameObject("Canvas");
    canvasGo.AddComponent<Canvas>();
    canvasGo.AddComponent<CanvasScaler>();
    canvasGo.AddComponent<GraphicRaycaster>();
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        GameObject& go = scene.CreateGameObject("Button" + std::to_string(row * kColumns + column), &canvasGo);
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchoredPosition = {(column + 0.5f) * kCellWidth - 540.0f, (row + 0.5f) * kCellHeight - 960.0f};
        rt.sizeDelta = {kCellWidth - 8, kCellHeight - 8};
        go.AddComponent<Image>();
        go.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
      }
    }
    GameObject& cameraGo = scene.CreateGameObject("Main Camera");
    cameraGo.transform().SetPosition({0, 0, -10});
    auto& camera = cameraGo.AddComponent<Camera>();
    GameObject& receiver = scene.CreateGameObject("Receiver");
    handler = &scene.CreateGameObject("InputHandler").AddComponent<Vexlo::FullScreenInputHandler>();
    handler->attachedCamera = camera;
    handler->receiver = receiver;
    GameObject& es = scene.CreateGameObject("EventSystem");
    es.AddComponent<EventSystem>();
    module = &es.AddComponent<Vexlo::HyperCasual::MultiPointerInputModule>();
  }
  /// Finger i rests on button (i, i): one finger per row, each on its own button.
  static Vector2 FingerAt(int finger, float wiggle) {
    return {(finger + 0.5f) * kCellWidth + wiggle, (finger + 0.5f) * kCellHeight + wiggle};
  }

  Vexlo::FullScreenInputHandler* handler = nullptr;
  Vexlo::HyperCasual::MultiPointerInputModule* module = nullptr;
  int clicks = 0;
};

/// One frame of the module with ten fingers held still on ten of the 100
/// buttons: every finger is ray cast through the canvas and the full-screen
/// handler, and its hover and drag are brought up to date.
void BM_MultiPointerProcessTenHeldTouches(benchmark::State& state) {
  Engine engine(BenchConfig());
  TouchScene ui(engine);
  for (int i = 0; i < kFingers; ++i) Input::Queue(InputEvent::Press(TouchScene::FingerAt(i, 0), i));
  Input::BeginFrame();
  ui.module->Process();  // the presses
  Input::BeginFrame();   // from here on every finger is stationary
  for (auto _ : state) {
    ++Time::Mutable().frameCount;
    ui.module->Process();
    ui.handler->ManualLateUpdate();
  }
  if (ui.handler->GetPointers().size() != kFingers) state.SkipWithError("the handler lost fingers");
}
BENCHMARK(BM_MultiPointerProcessTenHeldTouches);

/// The same with every finger moving 20 pixels back and forth each frame
/// (past the drag threshold), the frame's input state applied first.
void BM_MultiPointerProcessTenMovingTouches(benchmark::State& state) {
  Engine engine(BenchConfig());
  TouchScene ui(engine);
  for (int i = 0; i < kFingers; ++i) Input::Queue(InputEvent::Press(TouchScene::FingerAt(i, 0), i));
  Input::BeginFrame();
  ui.module->Process();
  float wiggle = 0;
  for (auto _ : state) {
    wiggle = wiggle == 0 ? 20.0f : 0.0f;
    for (int i = 0; i < kFingers; ++i) Input::Queue(InputEvent::Move(TouchScene::FingerAt(i, wiggle), i));
    Input::BeginFrame();
    ++Time::Mutable().frameCount;
    ui.module->Process();
    ui.handler->ManualLateUpdate();
  }
  if (ui.handler->GetPointers().size() != kFingers) state.SkipWithError("the handler lost fingers");
}
BENCHMARK(BM_MultiPointerProcessTenMovingTouches);

}  // namespace
