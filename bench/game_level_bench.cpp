#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/PlatformInstall.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "game/app/GameOptions.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "kit/system/KitInstall.h"

namespace game {

using namespace engine;

namespace {

constexpr int kSettleFrames = 30;

/// The shipped game, autoplayed headless, until the level with every hostile
/// in it has been in play for half a second; then pinned to what resolution
/// control picks at Medium for a 1080 x 1920 phone: a 676 x 1200 picture.
struct BusyLevel {
  explicit BusyLevel(const std::string& level) : engine(Config()) {
    PlatformConfig platform;
    InstallPlatform(engine, platform);
    Vexlo::HyperCasual::InstallKit(engine, Vexlo::HyperCasual::KitConfig{});
    GameOptions game;
    game.levelTable = "showcase";
    game.autoplay = true;
    InstallGame(engine, game);
    render = engine.GetSystem<RenderSystem>();
    for (int frame = 0; frame < 6000 && settled < kSettleFrames; ++frame) {
      engine.Frame();
      auto* manager = GameManager::instance() ? GameManager::instance()->LevelManager() : nullptr;
      LevelPrefab* current = manager ? manager->currentLevel() : nullptr;
      bool there = current && current->gameObject().name().find(level) != std::string::npos;
      settled = there ? settled + 1 : 0;
    }
    Screen::SetResolution(676, 1200, false);
    QualitySettings::SetQualityLevel(1);
  }
  static EngineConfig Config() {
    EngineConfig c;
    c.headless = true;
    c.writeLogFile = false;
    c.usePreferencesFile = false;
    c.logLevel = LogLevel::Exception;
    c.dataDir = std::filesystem::temp_directory_path() / "fartgame-bench-level";
    std::filesystem::remove_all(c.dataDir);
    return c;
  }
  Engine engine;
  RenderSystem* render = nullptr;
  int settled = 0;
};

/// One frame of a busy level: the game's update, then the picture drawn and
/// finished on the GPU. The autoplayer clears the level in about three
/// seconds: the frames measured stay inside it.
void BM_BusyLevelFrame(benchmark::State& state) {
  BusyLevel level("Hostiles");
  if (level.settled < kSettleFrames || !level.render || !level.render->RenderOffscreen()) {
    state.SkipWithError("the level was not reached, or there is no OpenGL context");
    return;
  }
  level.render->FinishGpu();
  double renderSeconds = 0, updateSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    level.engine.Frame();
    auto updated = std::chrono::steady_clock::now();
    level.render->RenderOffscreen();
    level.render->FinishGpu();
    auto drawn = std::chrono::steady_clock::now();
    updateSeconds += std::chrono::duration<double>(updated - start).count();
    renderSeconds += std::chrono::duration<double>(drawn - updated).count();
  }
  const RenderStats& s = level.render->lastStats();
  auto n = static_cast<double>(state.iterations());
  state.SetLabel(QualitySettings::current().name + " at " + std::to_string(s.sceneWidth) + "x" +
                 std::to_string(s.sceneHeight));
  state.counters["update_ms"] = updateSeconds * 1e3 / n;
  state.counters["render_ms"] = renderSeconds * 1e3 / n;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["particles"] = s.particles;
}
BENCHMARK(BM_BusyLevelFrame)->Iterations(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace game
