/*
 * Collects the options of all four layers in one list bound to this object's fields, which must
 * therefore outlive the parse. AddTo comes before parsing, Apply after it, and Install then hands
 * each layer its own settings.
 */
#include "game/app/GameCommandLine.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Json.h"
#include "game/app/CliOptions.h"

namespace game {

void GameCommandLine::AddTo(CLI::App& app) {
  engine::OptionList options;
  engine::AddEngineOptions(options, config, logLevel_);
  engine::AddPlatformOptions(options, platform);
  Vexlo::HyperCasual::AddKitOptions(options, kit);
  AddGameOptions(options, game);
  game::AddOptions(app, options);
}

void GameCommandLine::Apply() { engine::ApplyLogLevel(config, logLevel_); }

void GameCommandLine::Install(engine::Engine& engine) const {
  engine::InstallPlatform(engine, platform);
  Vexlo::HyperCasual::InstallKit(engine, kit);
  InstallGame(engine, game);
  engine.report()["app"] = "fartgame";
}

}  // namespace game
