#pragma once
// Small fixtures shared by the kit's test folders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/HeadlessConfig.h"
#include "support/TempDir.h"

namespace kittest {

using testsupport::TempDir;

/// Every log line written while it lives; keeps stderr quiet meanwhile.
class LogCapture {
 public:
  struct Line {
    std::string text;
    engine::LogLevel level;
  };
  LogCapture() {
    id_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      lines.push_back({text, level});
    });
    engine::Log::SetStderrEnabled(false);
  }
  ~LogCapture() {
    engine::Log::Unsubscribe(id_);
    engine::Log::SetStderrEnabled(true);
  }
  int Count(const std::string& text, engine::LogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += (l.text == text && l.level == level);
    return n;
  }
  int CountAt(engine::LogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += l.level == level;
    return n;
  }
  bool AnyContaining(const std::string& part, engine::LogLevel level) const {
    for (auto& l : lines) {
      if (l.level == level && l.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void Clear() { lines.clear(); }
  std::vector<Line> lines;

 private:
  std::uint64_t id_ = 0;
};

/// A headless engine over a temporary data folder. With `preferencesFile`
/// the preferences store is a real file there, so a test can read it back as
/// the next launch would.
class KitEngine {
 public:
  explicit KitEngine(bool preferencesFile = true) {
    engine::EngineConfig config = testsupport::HeadlessConfigIn(dir.path(), engine::LogLevel::Information);
    config.usePreferencesFile = preferencesFile;
    engine = std::make_unique<engine::Engine>(config);
  }
  std::filesystem::path PreferencesFile() const { return dir.path() / "preferences.json"; }
  /// Runs frames until `done` (a few milliseconds apart, for work on other
  /// threads); false if it never happened within `maxFrames`.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine->Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine->Frame();
  }

  TempDir dir;
  std::unique_ptr<engine::Engine> engine;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kittest
