/*
 * Watches the game state after each frame's updates and acts only when it changes, turning each
 * finished level into a JSON entry in the engine's report and, when asked, a printed line.
 * Entering Playing stores the start frame; a later Complete or GameOver pairs it with the current
 * frame. The running totals of cleared and failed levels are written again at each such end.
 */
#include "game/app/RunReporter.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Time.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"

namespace game {

void RunReporter::LateUpdate() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->LevelManager()) return;
  int state = static_cast<int>(gm->gameState());
  // A level that stays Complete for many frames is counted once.
  if (state == lastState_) return;
  lastState_ = state;
  LevelManager& levels = *gm->LevelManager();
  auto& names = levels.levelsName();
  // With no levels listed the name is empty and the index is not used.
  std::string name = names.empty() ? "" : names[static_cast<std::size_t>(levels.normalizedLevelIndex())];
  long long frame = engine::Time::frameCount();
  engine::Json& report = engine::Engine::Instance().report();
  // Made on the first state change, so a run in which no level ends still reports an empty list.
  if (!report.contains("levels")) report["levels"] = engine::Json::array();
  using S = GameManager::GameState;
  auto state_ = static_cast<S>(state);
  if (state_ == S::Playing) {
    startFrame_ = frame;
    return;
  }
  if (state_ != S::Complete && state_ != S::GameOver) return;
  bool clear = state_ == S::Complete;
  (clear ? cleared_ : failed_) += 1;
  engine::Json entry = {{"name", name},
                        {"index", levels.pureLevelIndex()},
                        {"startFrame", startFrame_},
                        {clear ? "clearFrame" : "failFrame", frame},
                        {"result", clear ? "clear" : "fail"},
                        {"money", gm->SaveData().money},
                        {"upgrades", {{"force", gm->SaveData().fartforceLevel},
                                      {"speed", gm->SaveData().fartIntervalLevel},
                                      {"range", gm->SaveData().fartRangeLevel}}}};
  // The first levels of a run of any length, as the report keeps the first errors and events; the counts go on.
  if (report["levels"].size() < kLevelsKept) report["levels"].push_back(entry);
  report["cleared"] = cleared_;
  report["failed"] = failed_;
  if (printResults) {
    const SaveData& save = gm->SaveData();
    std::printf("level %d (%s): %s at frame %lld (started at %lld), money %d, upgrades %d/%d/%d\n",
                levels.pureLevelIndex(), name.c_str(), clear ? "cleared" : "failed", frame, startFrame_, save.money,
                save.fartforceLevel, save.fartIntervalLevel, save.fartRangeLevel);
    // Stdout is buffered when it goes to a pipe or file; the flush makes the line appear at once.
    std::fflush(stdout);
  }
}

}  // namespace game
