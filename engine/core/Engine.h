#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

class Services;

/// What a run is told from outside (the command line, or a test).
struct EngineConfig {
  bool headless = false;
  long long frames = -1;             // stop after this many frames; -1 runs until quit
  double frameTime = 1.0 / 60.0;     // headless frame time, so a run replays exactly
  std::filesystem::path dataDir;     // empty: $XDG_DATA_HOME/<app>
  std::filesystem::path assetsDir;   // empty: the source tree's assets
  std::uint64_t seed = 1;
  std::filesystem::path reportPath;  // empty: no report
  LogLevel logLevel = LogLevel::Warning;  // printed to stderr; the log file keeps every line
  std::string appName = "fartgame";
  bool writeLogFile = true;
  bool usePreferencesFile = true;
};

/// A platform service stepped by the frame loop (physics, rendering, input,
/// audio, tweens...). Hooks run in the loop's fixed order, systems in `order`.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual const char* systemName() const = 0;
  virtual int order() const { return 0; }
  /// Start of the frame: read input.
  virtual void OnFrameStart() {}
  /// In each physics step, after the components' FixedUpdate.
  virtual void OnFixedUpdate() {}
  /// The simulation of one physics step and the delivery of its messages.
  virtual void OnSimulate(float /*step*/) {}
  /// After the components' Update.
  virtual void OnUpdate() {}
  /// After the components' LateUpdate.
  virtual void OnLateUpdate() {}
  virtual void OnRender() {}
  /// After the frame is drawn (present, screenshots).
  virtual void OnFrameEnd() {}
  /// The scene is about to be cleared or the engine to stop.
  virtual void OnShutdown() {}
};

/// The process's engine: owns the scene, the systems and the services (the
/// state behind the static facades), and runs the frame loop. One exists at a time.
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; throws MissingReferenceError when there is none.
  static Engine& Instance();
  static Engine* TryInstance() { return current_; }

  Scene& scene() { return *scene_; }
  Services& services() { return *services_; }
  const EngineConfig& config() const { return config_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  /// Systems are owned by the engine; returns the added system.
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& system = *owned;
    AddSystem(std::move(owned));
    return system;
  }
  void AddSystem(std::unique_ptr<EngineSystem> system);
  template <class T>
  T* GetSystem() const {
    for (auto* list : {&systems_, &pendingSystems_}) {
      for (auto& s : *list) {
        if (auto* hit = dynamic_cast<T*>(s.get())) return hit;
      }
    }
    return nullptr;
  }

  /// One frame of the loop. `deltaSeconds` < 0 takes the configured frame
  /// time headless, the real clock otherwise.
  void Frame(double deltaSeconds = -1);
  /// Frames until Quit or the configured frame count; returns the exit code.
  int Run();
  void Quit(int exitCode = 0) {
    quit_ = true;
    exitCode_ = exitCode;
  }
  bool quitRequested() const { return quit_; }

  /// A JSON report of the run that any layer may add to; written at the end of Run.
  Json& report() { return report_; }
  void WriteReport();
  /// Called once per frame after the frame ends (tools that drive a run).
  void AddFrameObserver(std::function<void()> observer) { frameObservers_.push_back(std::move(observer)); }

 private:
  void RunFixedSteps(double scaledDelta);
  /// Systems added while the systems are being stepped join between hooks.
  void AdoptPendingSystems();
  template <class Hook>
  void ForEachSystem(Hook hook);
  static inline Engine* current_ = nullptr;

  // The scene's and the systems' ends still read it: ended last, by hand.
  std::unique_ptr<Services> services_;
  EngineConfig config_;
  std::filesystem::path dataDir_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<std::unique_ptr<EngineSystem>> pendingSystems_;
  int steppingSystems_ = 0;
  std::vector<std::function<void()>> frameObservers_;
  double accumulator_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  std::chrono::steady_clock::time_point start_, lastFrame_;
  Json report_ = Json::object();
  std::uint64_t logSubscription_ = 0;
};

/// The user data folder for an app: $XDG_DATA_HOME/<app>, else ~/.local/share/<app>.
std::filesystem::path DefaultDataDir(const std::string& appName);

}  // namespace engine
