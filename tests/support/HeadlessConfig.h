#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"

namespace testsupport {

/// A headless engine that writes nothing outside its own temporary folder
/// (named after `name` and the process, so parallel test runs don't meet).
inline engine::EngineConfig HeadlessConfig(const std::string& name, engine::LogLevel printed = engine::LogLevel::Exception) {
  engine::EngineConfig config;
  config.headless = true;
  config.writeLogFile = false;
  config.usePreferencesFile = false;
  config.logLevel = printed;
  config.dataDir = std::filesystem::temp_directory_path() / ("fartgame-" + name + "-" + std::to_string(::getpid()));
  return config;
}

}  // namespace testsupport
