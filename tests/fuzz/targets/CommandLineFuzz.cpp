#include <CLI/CLI.hpp>

#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/platform/Platform.h"
#include "game/app/GameOptions.h"
#include "kit/system/KitInstall.h"
#include "tests/fuzz/targets/FuzzTarget.h"

/// The game's command line, one argument a line.
FUZZ_TARGET(command_line) {
  std::vector<std::string> arguments{"fartgame"};
  std::size_t start = 0;
  while (start <= input.size() && arguments.size() < 64) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    arguments.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  CLI::App app;
  engine::EngineConfig config;
  std::string logLevel;
  engine::AddEngineOptions(app, config, logLevel);
  engine::PlatformConfig platform;
  engine::AddPlatformOptions(app, platform);
  Vexlo::HyperCasual::KitConfig kit;
  Vexlo::HyperCasual::AddKitOptions(app, kit);
  GameOptions game;
  AddGameOptions(app, game);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError&) {
    return;
  }
  engine::ApplyLogLevel(config, logLevel);
  // An accepted run is one the game can start: a frame time that moves the clock.
  FUZZ_CHECK(config.frameTime >= 1e-4 && config.frameTime <= 1);
  FUZZ_CHECK(config.frames >= -1);
  FUZZ_CHECK(platform.render.dpi >= 10 && platform.render.dpi <= 10000);
}
