#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "game/app/GameOptions.h"
#include "game/app/LevelCheck.h"
#include "kit/system/KitInstall.h"

namespace {

/// Without a display there is no window to play in: say so, and show what the
/// game does instead, with the autoplayer, headless, a few levels long.
void NoDisplayFallback(engine::EngineConfig& config, engine::PlatformConfig& platform, GameOptions& game) {
#ifdef __EMSCRIPTEN__
  return;  // the page's canvas is the display
#endif
  if (config.headless) return;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wayland && *wayland)) return;
  config.headless = true;
  game.autoplay = true;
  game.printResults = true;
  if (config.frames < 0) config.frames = 60 * 60;
  std::filesystem::path shots = std::filesystem::temp_directory_path() / "fartgame-screenshots";
  std::filesystem::create_directories(shots);
  for (long long frame : {120LL, 600LL, 1200LL, 2400LL}) {
    platform.render.screenshots.push_back({frame, (shots / ("frame" + std::to_string(frame) + ".png")).string()});
  }
  std::printf("No display found: playing the first levels headless with the autoplayer.\n"
              "Screenshots go to %s\n", shots.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"fartgame: a ragdoll that farts its way through physics levels"};
  engine::EngineConfig config;
  std::string logLevel;
  engine::AddEngineOptions(app, config, logLevel);
  engine::PlatformConfig platform;
  engine::AddPlatformOptions(app, platform);
  Vexlo::HyperCasual::KitConfig kit;
  Vexlo::HyperCasual::AddKitOptions(app, kit);
  GameOptions game;
  AddGameOptions(app, game);
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);
  if (app.count("--check-levels") > 0) {
    // The report says all; the log would repeat each template error.
    config.headless = true;
    config.logLevel = engine::LogLevel::Exception;
    engine::Engine engine(config);
    return ReportLevelCheck(CheckLevels(engine.scene(), game.checkTables));
  }
  NoDisplayFallback(config, platform, game);

  engine::Engine engine(config);
  engine::InstallPlatform(engine, platform);
  Vexlo::HyperCasual::InstallKit(engine, kit);
  InstallGame(engine, game);
  engine.report()["app"] = "fartgame";
  return engine.Run();
}
