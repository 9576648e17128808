#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/runtime/PlatformInstall.h"
#include "game/app/GameOptions.h"
#include "kit/system/KitInstall.h"

namespace CLI {
class App;
}

namespace game {

/// Every layer's options of a game run, declared on one command line, so the
/// game, its probe and its fuzz target read the same options the same way.
struct GameCommandLine {
  engine::EngineConfig config;
  engine::PlatformConfig platform;
  Vexlo::HyperCasual::KitConfig kit;
  GameOptions game;

  /// Adds the engine's, the platform's, the kit's and the game's options.
  void AddTo(CLI::App& app);
  /// After parsing: settles what the options leave to be worked out (the log level).
  void Apply();
  /// Installs the platform, the kit and the game in the engine.
  void Install(engine::Engine& engine) const;

 private:
  std::string logLevel_;
};

}  // namespace game
