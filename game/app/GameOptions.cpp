/*
 * Declares the game's command-line options and sets up a run from their parsed values. InstallGame
 * keeps a copy of the options for the whole process, builds the game scene, and then hangs the
 * helpers this run needs on one extra object. Code elsewhere reads the copy through
 * GameOptions::Current(), which holds the defaults until InstallGame has run.
 */
#include "game/app/GameOptions.h"

#include "engine/core/Engine.h"
#include "engine/core/Options.h"
#include "engine/core/Template.h"
#include "game/app/AutoPlayer.h"
#include "game/app/ContactSheet.h"
#include "game/app/Playthrough.h"
#include "game/app/RunReporter.h"

namespace game {

namespace {
GameOptions& Options() {
  static GameOptions options;
  return options;
}
}  // namespace

const GameOptions& GameOptions::Current() { return Options(); }

void AddGameOptions(engine::OptionList& list, GameOptions& options) {
  list.Value("--level-table", options.levelTable, "Play this level table (under LevelTables/) instead of the A/B test's");
  list.Flag("--autoplay", options.autoplay, "Let the built-in player play with the pointer");
  list.Flag("--print-results", options.printResults, "Print each level's result as it happens");
  list.Value("--level", options.level, "Play only this level of the table, over and over (its name, e.g. Level3, or its place from 1)");
  list.List("--check-levels", options.checkTables,
            "Check every level of these tables (all when none is named) and exit non-zero on any error")
      .TypeName("[TABLE...]");
  list.Value("--contact-sheet", options.contactSheet,
             "Write one PNG with a labelled picture of every level of the table at its start, then quit");
  list.Flag("--playthrough", options.playthrough,
            "Play every level of the table once with the autoplayer; exit 1 when one is not cleared within 3 tries of 60 s");
}

void InstallGame(engine::Engine& engine, const GameOptions& options) {
  // Stored before the scene is built, so that objects reading Current() during their creation see
  // this run's options.
  Options() = options;
  auto scene = engine::Instantiate(engine.scene(), "Scenes/Game");
  // Without a scene no helpers are added either; the error is logged and the caller is not told.
  if (!scene.root) {
    engine::Log::Error("the game scene \"Scenes/Game\" could not be built");
    return;
  }
  engine::GameObject& tools = engine.scene().CreateGameObject("RunTools");
  tools.AddComponent<RunReporter>().printResults = options.printResults;
  if (!options.contactSheet.empty()) tools.AddComponent<ContactSheet>().path = options.contactSheet;
  // A playthrough needs someone to play, so it brings in the autoplayer even without --autoplay.
  if (options.autoplay || options.playthrough) tools.AddComponent<AutoPlayer>();
  if (options.playthrough) tools.AddComponent<Playthrough>();
}

}  // namespace game
