#pragma once
#include <CLI/CLI.hpp>

#include "engine/core/Engine.h"
#include "engine/core/OptionChecks.h"
namespace engine {

/// The engine's own command-line options; each layer adds its own beside them.
inline void AddEngineOptions(CLI::App& app, EngineConfig& config, std::string& logLevelText) {
  app.add_flag("--headless", config.headless, "Run without a window, at a fixed frame time");
  app.add_option("--frames", config.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--frame-time", config.frameTime, "Headless frame time in seconds (default 1/60)")
      ->check(FiniteIn(1e-4, 1));
  app.add_option("--data-dir", config.dataDir, "Folder for preferences, logs and analytics files");
  app.add_option("--assets", config.assetsDir, "Folder of the game's assets");
  app.add_option("--seed", config.seed, "Seed of the run's random numbers");
  app.add_option("--report", config.reportPath, "Write a JSON report of the run to this file");
  app.add_option("--log-level", logLevelText, "Lowest log level printed to the terminal: info, warning (default), error, exception")
      ->check([](const std::string& text) {
        LogLevel level;
        return Log::ParseLevel(text, level) ? std::string() : std::string("unknown log level");
      });
}

inline void ApplyLogLevel(EngineConfig& config, const std::string& logLevelText) {
  if (!logLevelText.empty()) Log::ParseLevel(logLevelText, config.logLevel);
}

}  // namespace engine
