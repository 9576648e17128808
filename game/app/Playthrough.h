#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

/// Plays the level table once through and judges it as a player would: a
/// level must be cleared within a few tries, each within a time a person
/// would accept. A try that runs out of time is given up and the level
/// restarted, as the restart button does. The run ends when every level of
/// the table has been cleared once (exit code 0) or a level has used all its
/// tries (exit code 1); each level's tries and time go to the report.
class Playthrough : public engine::Behaviour {
 public:
  static constexpr int kTries = 3;
  static constexpr double kTrySeconds = 60;

  void Update() override;

  struct LevelResult {
    std::string name;
    int tries = 0;
    /// Seconds of the clearing try; the time of a level that was not cleared.
    double seconds = 0;
    bool cleared = false;
  };
  const std::vector<LevelResult>& results() const { return results_; }

 private:
  void Finish(bool passed);
  void EndTry(bool cleared, double now);

  int lastState_ = -1;
  int level_ = -1;
  double tryStart_ = -1;
  int tries_ = 0;
  bool finished_ = false;
  std::vector<LevelResult> results_;
};

}  // namespace game
