/*
 * Ties the engine's command-line options to the fields of its configuration. The log level takes
 * two steps: its option fills a text, checked against the known names, and ApplyLogLevel turns
 * that text into the configured level, so it has to run after the command line has been read.
 */
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Options.h"

namespace engine {

/// The engine's own command-line options; each layer adds its own beside them.
inline void AddEngineOptions(OptionList& options, EngineConfig& config, std::string& logLevelText) {
  options.Flag("--headless", config.headless, "Run without a window, at a fixed frame time");
  options.Value("--frames", config.frames, "Stop after this many frames").Check(OptionCheck::NonNegative());
  // Allows 0.0001 to 1 second, that is 10000 down to 1 frame per simulated second.
  options.Value("--frame-time", config.frameTime, "Headless frame time in seconds (default 1/60)")
      .Check(OptionCheck::FiniteIn(1e-4, 1));
  options.Value("--data-dir", config.dataDir, "Folder for preferences, logs and analytics files");
  options.Value("--assets", config.assetsDir, "Folder of the game's assets");
  options.Value("--seed", config.seed, "Seed of the run's random numbers");
  options.Value("--report", config.reportPath, "Write a JSON report of the run to this file");
  options.Value("--log-level", logLevelText, "Lowest log level printed to the terminal: info, warning (default), error, exception")
      .Check(OptionCheck::Custom([](const std::string& text) {
        // Only receives the parse result; the check returns an empty message when the name is
        // known.
        LogLevel level;
        return Log::ParseLevel(text, level) ? std::string() : std::string("unknown log level");
      }));
}

inline void ApplyLogLevel(EngineConfig& config, const std::string& logLevelText) {
  // Without a text the level already in the configuration stays.
  if (!logLevelText.empty()) Log::ParseLevel(logLevelText, config.logLevel);
}

}  // namespace engine
