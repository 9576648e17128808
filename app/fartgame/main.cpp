#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "game/app/GameCommandLine.h"
#include "game/app/LevelCheck.h"

namespace game {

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

}  // namespace game

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A fixed threshold keeps large blocks (glyph atlas pages, level meshes) in
  // their own mappings, given back when freed: glibc otherwise raises it at the
  // first such free and later ones stay in the heap, where a long session's
  // resident memory grew by about 2 kB a second of play while its live heap stood still.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  CLI::App app{"fartgame: a ragdoll that farts its way through physics levels"};
  game::GameCommandLine run;
  run.AddTo(app);
  CLI11_PARSE(app, argc, argv);
  run.Apply();
  if (app.count("--check-levels") > 0) {
    // The report says all; the log would repeat each template error.
    run.config.headless = true;
    run.config.logLevel = engine::LogLevel::Exception;
    engine::Engine engine(run.config);
    return game::ReportLevelCheck(game::CheckLevels(engine.scene(), run.game.checkTables));
  }
  game::NoDisplayFallback(run.config, run.platform, run.game);

  engine::Engine engine(run.config);
  run.Install(engine);
  return engine.Run();
}
