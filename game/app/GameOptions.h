#pragma once
#include <string>
#include <vector>

namespace engine {
class Engine;
class OptionList;
}  // namespace engine

namespace game {

/// What a run of the game is told from the command line.
struct GameOptions {
  /// Plays this table under "LevelTables/" instead of the A/B test's.
  std::string levelTable;
  /// The built-in player steers toward each goal with the pointer alone.
  bool autoplay = false;
  /// Print each level's result as it happens.
  bool printResults = false;
  /// Plays only this level of the table, over and over (see LevelTable::FindEntry).
  std::string level;
  /// Checks the levels of these tables (all when empty) instead of playing.
  bool checkLevels = false;
  std::vector<std::string> checkTables;
  /// Writes one picture of every level of the table at its first playable frame, then quits.
  std::string contactSheet;
  /// Play the table once through with the autoplayer and exit with its verdict.
  bool playthrough = false;

  /// The game's options now in force (set by InstallGame).
  static const GameOptions& Current();
};

void AddGameOptions(engine::OptionList& list, GameOptions& options);
/// Builds the game scene (and the autoplayer when asked) in the engine's scene.
void InstallGame(engine::Engine& engine, const GameOptions& options);

}  // namespace game
