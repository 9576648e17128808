#include <CLI/CLI.hpp>

#include <vector>

#include "game/app/GameCommandLine.h"
#include "tests/fuzz/targets/FuzzTarget.h"

namespace game {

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
  GameCommandLine run;
  run.AddTo(app);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError&) {
    return;
  }
  run.Apply();
  // An accepted run is one the game can start: a frame time that moves the clock.
  FUZZ_CHECK(run.config.frameTime >= 1e-4 && run.config.frameTime <= 1);
  FUZZ_CHECK(run.config.frames >= -1);
  FUZZ_CHECK(run.platform.render.dpi >= 10 && run.platform.render.dpi <= 10000);
}

}  // namespace game
