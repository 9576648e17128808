#pragma once
#include <cstddef>

#include "engine/core/GameObject.h"

namespace game {

/// Writes each level's start, clear or failure (frames, coins, money) into
/// the run's report, and prints them when asked.
class RunReporter : public engine::Behaviour {
 public:
  bool printResults = false;
  static constexpr std::size_t kLevelsKept = 2000;
  void LateUpdate() override;

 private:
  int lastState_ = -1;
  long long startFrame_ = -1;
  int cleared_ = 0;
  int failed_ = 0;
};

}  // namespace game
