#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "support/HeadlessConfig.h"

namespace tween_test {

/// A headless engine with the tween system, 60 frames a second, and the log
/// lines at warning level or above kept for inspection.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(testsupport::HeadlessConfig("tween-tests", engine::LogLevel::Information));
    engine::InstallTweens(*engine_);
    subscription_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      if (level >= engine::LogLevel::Warning) logged_.push_back({text, level});
    });
    // Tests provoke errors on purpose; they read them from logged_.
    engine::Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    engine::Log::SetStderrEnabled(true);
    engine::Log::Unsubscribe(subscription_);
    engine_.reset();
  }

  engine::Scene& scene() { return engine_->scene(); }
  engine::Transform& Make(const std::string& name, engine::Vector3 position = engine::Vector3(0.0f)) {
    engine::GameObject& go = scene().CreateGameObject(name);
    go.transform().SetPosition(position);
    return go.transform();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->Frame(1.0 / 60.0);
  }
  /// Whole seconds of 60 frames each, plus one frame so that float sums of
  /// 1/60 never leave a tween a hair short of its end.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5) + 1); }

  int CountLogged(engine::LogLevel level) const {
    int n = 0;
    for (auto& line : logged_) n += line.level == level ? 1 : 0;
    return n;
  }

  struct Line {
    std::string text;
    engine::LogLevel level;
  };
  std::unique_ptr<engine::Engine> engine_;
  std::vector<Line> logged_;
  std::uint64_t subscription_ = 0;
};

inline float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) { return engine::Math::Angle(a, b); }

}  // namespace tween_test
