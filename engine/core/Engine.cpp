/*
 * Brings up the process's one engine, steps its scene and systems frame by frame and takes them
 * down again. The constructor publishes the engine and its services early, since the static
 * facades used in the rest of the set-up read them, and the destructor withdraws them last. Run
 * repeats Frame, which sets the clock and then mixes scene passes with system hooks; RunFixedSteps
 * cuts the uneven frame time into equal physics steps. Errors logged meanwhile gather in report_,
 * which Run writes out when it ends.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace engine {

// A variable that is set but empty counts as unset, since joining it to the app name would give a
// path relative to the working directory.
std::filesystem::path DefaultDataDir(const std::string& appName) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / appName;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / appName;
  }
  return std::filesystem::temp_directory_path() / appName;
}

Engine::Engine(EngineConfig config) : services_(std::make_unique<Services>()), config_(std::move(config)) {
  if (current_) throw std::logic_error("only one Engine may exist at a time");
  current_ = this;
  Services::current_ = services_.get();
  Random::InitState(config_.seed);
  dataDir_ = config_.dataDir.empty() ? DefaultDataDir(config_.appName) : config_.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  Log::SetMinimumPrintedLevel(config_.logLevel);
#ifndef __EMSCRIPTEN__
  // In the browser the log goes to the console only: the data folder is copied
  // to the browser's storage at every save and would carry an ever longer log.
  if (config_.writeLogFile) Log::SetFile((dataDir_ / (config_.appName + ".log")).string());
#endif
  if (!config_.assetsDir.empty()) Resources::SetRoot(config_.assetsDir);
  if (config_.usePreferencesFile) {
    Preferences::Open(dataDir_ / "preferences.json");
  } else {
    Preferences::Open({});
  }
  report_["errors"] = Json::array();
  report_["exceptions"] = 0;
  logSubscription_ = Log::Subscribe([this](const std::string& text, const std::string&, LogLevel level) {
    if (level < LogLevel::Error) return;
    // The counter goes on past the cap on the list below: 250 exceptions leave a count of 250 and
    // 200 entries.
    if (level == LogLevel::Exception) report_["exceptions"] = report_["exceptions"].get<int>() + 1;
    auto& errors = report_["errors"];
    if (errors.size() < 200) {
      errors.push_back({{"frame", Time::frameCount()}, {"level", Log::LevelName(level)}, {"text", text}});
    }
  });
  scene_ = std::make_unique<Scene>();
  start_ = lastFrame_ = std::chrono::steady_clock::now();
}

Engine::~Engine() {
  AdoptPendingSystems();
  for (auto& s : systems_) Guarded(nullptr, "shutdown", [&] { s->OnShutdown(); });
  // The systems outlive the clearing of the scene, so whatever runs during it can still find them
  // through GetSystem.
  scene_->Clear();
  systems_.clear();
  scene_.reset();
  // The subscriber captures this and writes to report_, so it must go before the engine does.
  Log::Unsubscribe(logSubscription_);
  Log::Flush();
  Log::SetFile("");
  current_ = nullptr;
  // Still current while they end, so that what their ends reach for is this
  // engine's (and ended with it), not the idle set's.
  services_.reset();
  Services::current_ = nullptr;
}

Engine& Engine::Instance() {
  if (!current_) throw MissingReferenceError("no engine is running");
  return *current_;
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  pendingSystems_.push_back(std::move(system));
  // While a hook loop is iterating systems_, growing or sorting the vector would break its
  // iterators, so the newcomer waits in pendingSystems_.
  if (steppingSystems_ == 0) AdoptPendingSystems();
}

void Engine::AdoptPendingSystems() {
  if (pendingSystems_.empty()) return;
  for (auto& s : pendingSystems_) systems_.push_back(std::move(s));
  pendingSystems_.clear();
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a->order() < b->order(); });
}

template <class Hook>
void Engine::ForEachSystem(Hook hook) {
  // A depth count rather than a flag: if a hook starts another hook loop, the inner one ends at
  // depth 1 and adopts nothing, and the vector changes after the outermost loop.
  ++steppingSystems_;
  for (auto& s : systems_) Guarded(nullptr, s->systemName(), [&] { hook(*s); });
  --steppingSystems_;
  if (steppingSystems_ == 0) AdoptPendingSystems();
}

void Engine::RunFixedSteps(double scaledDelta) {
  auto& t = Time::Mutable();
  accumulator_ += scaledDelta;
  // A small tolerance so 1/60 s frames give exactly two 1/120 s steps.
  const double tolerance = 1e-7;
  // Whole steps are taken and the rest is carried over: with a 0.02 s step, a 0.05 s frame runs
  // two steps and leaves 0.01 s for the next. A step length of zero would never use up the time,
  // so it runs none.
  while (accumulator_ + tolerance >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
    accumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedTimeStep = true;
    scene_->RunFixedUpdate();
    ForEachSystem([](EngineSystem& s) { s.OnFixedUpdate(); });
    ForEachSystem([&](EngineSystem& s) { s.OnSimulate(t.fixedDeltaTime); });
    t.inFixedTimeStep = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::Frame(double deltaSeconds) {
  auto& t = Time::Mutable();
  auto now = std::chrono::steady_clock::now();
  if (deltaSeconds < 0) {
    deltaSeconds = config_.headless ? config_.frameTime : std::chrono::duration<double>(now - lastFrame_).count();
  }
  lastFrame_ = now;
  // The cap applies to the scaled clock alone: with a cap of 0.1 s and a time scale of 1, a 0.5 s
  // frame gives deltaTime 0.1 and unscaledDeltaTime 0.5.
  double unscaled = std::min<double>(deltaSeconds, t.maximumDeltaTime);
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(deltaSeconds);
  t.unscaledTime += deltaSeconds;
  t.realtimeSinceStartup = config_.headless ? t.unscaledTime : std::chrono::duration<double>(now - start_).count();
  t.deltaTime = static_cast<float>(unscaled * t.timeScale);
  t.time += t.deltaTime;

  ForEachSystem([](EngineSystem& s) { s.OnFrameStart(); });
  scene_->RunPendingStarts();
  RunFixedSteps(t.deltaTime);
  // Run a second time for starts that became pending during the fixed steps, so they come before
  // RunUpdate.
  scene_->RunPendingStarts();
  scene_->RunUpdate();
  ForEachSystem([](EngineSystem& s) { s.OnUpdate(); });
  scene_->RunRoutines();
  scene_->RunLateUpdate();
  ForEachSystem([](EngineSystem& s) { s.OnLateUpdate(); });
  scene_->FlushDestroyed();
  ForEachSystem([](EngineSystem& s) { s.OnRender(); });
  ForEachSystem([](EngineSystem& s) { s.OnFrameEnd(); });
  for (auto& observer : frameObservers_) Guarded(nullptr, "frame observer", observer);
}

int Engine::Run() {
#ifdef __EMSCRIPTEN__
  // The browser owns the loop and calls one frame per display refresh. Nothing
  // after this call runs: the page lives on with main's stack left in place, so
  // the engine and what main built stay valid.
  emscripten_set_main_loop_arg(
      [](void* self) {
        auto& engine = *static_cast<Engine*>(self);
        long long limit = engine.config().frames;
        if (engine.quitRequested() || (limit >= 0 && Time::frameCount() >= limit)) {
          emscripten_cancel_main_loop();
          engine.report()["frames"] = Time::frameCount();
          engine.WriteReport();
          return;
        }
        engine.Frame();
      },
      this, 0, true);
#endif
  // The limit is compared with the total frame count before each frame, so 0 runs none; Quit lets
  // the current frame finish.
  while (!quit_ && (config_.frames < 0 || Time::frameCount() < config_.frames)) {
    auto frameStart = std::chrono::steady_clock::now();
    Frame();
    if (!config_.headless && Time::targetFrameRate() > 0) {
      auto budget = std::chrono::duration<double>(1.0 / Time::targetFrameRate());
      // Measured from the frame's start, so work eats into the wait: at 50 frames a second, 15 ms
      // of work leaves about 5 ms of sleep, and a frame over 20 ms gets none.
      auto deadline = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
      std::this_thread::sleep_until(deadline);
    }
  }
  report_["frames"] = Time::frameCount();
  WriteReport();
  return exitCode_;
}

void Engine::WriteReport() {
  if (config_.reportPath.empty()) return;
  std::error_code ec;
  if (config_.reportPath.has_parent_path()) std::filesystem::create_directories(config_.reportPath.parent_path(), ec);
  std::ofstream out(config_.reportPath);
  out << report_.dump(2) << "\n";
  if (!out) Log::Error("could not write the report to " + config_.reportPath.string());
}

}  // namespace engine
