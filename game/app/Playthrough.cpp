/*
 * Referees a run through the level table by watching the game's state once per update. A try
 * begins when a level comes up and ends when it is completed, lost or out of time; EndTry records
 * the outcome and Finish writes the report and quits. A negative tryStart_ means that no try is
 * running, and finished_ stops all further watching. Only cleared levels and the one that used up
 * its tries enter the results.
 */
#include "game/app/Playthrough.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"

namespace game {

using S = GameManager::GameState;

void Playthrough::Update() {
  GameManager* gm = GameManager::instance();
  if (finished_ || !gm || !gm->LevelManager()) return;
  LevelManager& levels = *gm->LevelManager();
  double now = engine::Time::unscaledTime();
  int state = static_cast<int>(gm->gameState());
  // Only a change of state starts a try or ends it by a win or loss, so a state that lasts many
  // frames is counted once.
  bool entered = state != lastState_;
  lastState_ = state;
  auto s = static_cast<S>(state);
  // Going from Pause to Playing belongs to the same try; Playing starts one only when none is
  // running.
  if (entered && (s == S::Pause || (s == S::Playing && tryStart_ < 0))) {
    // Tries are counted per level, so a restart of the same level keeps the count.
    if (levels.pureLevelIndex() != level_) {
      level_ = levels.pureLevelIndex();
      tries_ = 0;
    }
    tryStart_ = now;
    ++tries_;
    return;
  }
  if (tryStart_ < 0) return;
  if (entered && (s == S::Complete || s == S::GameOver)) {
    EndTry(s == S::Complete, now);
    return;
  }
  // The clock is unscaled and includes the time spent in Pause. Nothing is given up while a level
  // change is already requested.
  if ((s == S::Pause || s == S::Playing) && now - tryStart_ > kTrySeconds && !levels.levelMoveRequest()) {
    // Out of time: give the try up and start the level again, as the restart button does.
    EndTry(false, now);
    // After the last allowed try the run is over, so no level is loaded again.
    if (!finished_) levels.SetLoadLevelFlag(0, 0, true);
  }
}

void Playthrough::EndTry(bool cleared, double now) {
  LevelManager& levels = *GameManager::instance()->LevelManager();
  const auto& names = levels.levelsName();
  LevelResult result;
  result.name = names.empty() ? "" : names[static_cast<std::size_t>(levels.normalizedLevelIndex())];
  result.tries = tries_;
  result.seconds = now - tryStart_;
  result.cleared = cleared;
  // Cleared only after the seconds were worked out from it; the next level start can now open a
  // new try.
  tryStart_ = -1;
  if (cleared) {
    std::printf("playthrough: %s cleared at try %d in %.1f s\n", result.name.c_str(), result.tries, result.seconds);
    results_.push_back(result);
    // With a pinned level one clear is enough; otherwise there must be as many clears as the table
    // has entries.
    if (results_.size() >= (levels.pinnedLevel() ? 1 : names.size())) Finish(true);
  } else if (tries_ < kTries) {
    std::printf("playthrough: %s try %d failed after %.1f s\n", result.name.c_str(), result.tries, result.seconds);
  } else {
    std::printf("playthrough: %s not cleared in %d tries\n", result.name.c_str(), tries_);
    results_.push_back(result);
    Finish(false);
  }
  std::fflush(stdout);
}

void Playthrough::Finish(bool passed) {
  finished_ = true;
  engine::Json list = engine::Json::array();
  int firstTry = 0, tries = 0;
  for (const LevelResult& r : results_) {
    list.push_back({{"name", r.name}, {"tries", r.tries}, {"seconds", r.seconds}, {"cleared", r.cleared}});
    firstTry += r.cleared && r.tries == 1 ? 1 : 0;
    // Levels cleared at try 1, 3 and 1 give two first tries and 5 tries in all.
    tries += r.tries;
  }
  engine::Engine& engine = engine::Engine::Instance();
  engine.report()["playthrough"] = list;
  std::printf("playthrough: %s, %zu levels, %d cleared at the first try, %d tries in all\n",
              passed ? "passed" : "FAILED", results_.size(), firstTry, tries);
  std::fflush(stdout);
  if (!passed) engine::Log::Error("playthrough: a level was not cleared within " + std::to_string(kTries) + " tries");
  engine.Quit(passed ? 0 : 1);
}

}  // namespace game
