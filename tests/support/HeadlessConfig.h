#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"

namespace testsupport {

/// The folder this process writes its temporary files in, named after the
/// process so parallel runs don't meet. Made on first use; removed with
/// everything in it when the process exits, so test runs leave nothing behind.
inline const std::filesystem::path& ProcessTempDir() {
  struct Owned {
    pid_t owner = ::getpid();
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("fartgame-" + std::to_string(owner));
    Owned() { std::filesystem::create_directories(path); }
    ~Owned() {
      // A forked child that exits normally must not take its parent's files along.
      if (::getpid() != owner) return;
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Owned owned;
  return owned.path;
}

/// A headless engine that keeps its files in `dataDir` and writes no log file
/// and no preferences file.
inline engine::EngineConfig HeadlessConfigIn(const std::filesystem::path& dataDir,
                                             engine::LogLevel printed = engine::LogLevel::Exception) {
  engine::EngineConfig config;
  config.headless = true;
  config.writeLogFile = false;
  config.usePreferencesFile = false;
  config.logLevel = printed;
  config.dataDir = dataDir;
  return config;
}

/// The same, in the folder `name` of the process's temporary folder.
inline engine::EngineConfig HeadlessConfig(const std::string& name,
                                           engine::LogLevel printed = engine::LogLevel::Exception) {
  return HeadlessConfigIn(ProcessTempDir() / name, printed);
}

}  // namespace testsupport
