/*
 * Gives each test a fresh headless engine and collects what it logs. SetUp builds the engine and
 * then subscribes, so lines from the engine's constructor are missing; TearDown undoes both in
 * reverse. An override in a derived fixture must call the base SetUp before using engine() or
 * scene().
 */
#pragma once
#include "support/HeadlessConfig.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace testsupport {

/// A headless engine with no files, and the log lines it wrote.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig config = HeadlessConfig("test");
    engine_ = std::make_unique<engine::Engine>(config);
    subscription_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      lines.push_back({text, level});
    });
  }
  void TearDown() override {
    // Ends the callback first, so lines logged while the engine is destroyed are not recorded.
    engine::Log::Unsubscribe(subscription_);
    engine_.reset();
  }
  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  void Frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) engine_->Frame(dt);
  }
  int CountLines(engine::LogLevel level) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& l : lines) n += l.level == level;
    return n;
  }
  bool Logged(const std::string& fragment) const {
    for (auto& l : lines) {
      if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  struct Line {
    std::string text;
    engine::LogLevel level;
  };
  std::vector<Line> lines;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t subscription_ = 0;
};

}  // namespace testsupport
