#include "game/app/GameCommandLine.h"

#include <CLI/CLI.hpp>

#include "engine/core/CommandLine.h"

namespace game {

void GameCommandLine::AddTo(CLI::App& app) {
  engine::AddEngineOptions(app, config, logLevel_);
  engine::AddPlatformOptions(app, platform);
  Vexlo::HyperCasual::AddKitOptions(app, kit);
  AddGameOptions(app, game);
}

void GameCommandLine::Apply() { engine::ApplyLogLevel(config, logLevel_); }

void GameCommandLine::Install(engine::Engine& engine) const {
  engine::InstallPlatform(engine, platform);
  Vexlo::HyperCasual::InstallKit(engine, kit);
  InstallGame(engine, game);
  engine.report()["app"] = "fartgame";
}

}  // namespace game
