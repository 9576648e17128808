#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/framework/OutGameStates.h"
#include "game/player/ControlType.h"
#include "game/player/PlayerParameter.h"

namespace game {

/// One version of the game: its levels in play order and the switches that shape it.
struct LevelTable {
  std::vector<std::string> levelsName;
  std::string fileName;
  engine::AssetRef<game::PlayerParameterScriptable> playerParameterScriptable;
  engine::TemplateRef _playerControl;
  float addLevelHeight = 0;
  float fixedTimeStepDivisor = 120;
  bool isGoalGame = false;
  bool isSeamless = false;
  bool isStrengthenFart = false;
  engine::AssetRef<OutGameStates> outGameStates;
  ControlType controlType = ControlType::None;
  /// The camera frames each level from the player and its goals and follows
  /// the player at a readable size; off, the levels' own camera offsets hold.
  bool followFraming = false;
  REFLECT(levelsName, fileName, playerParameterScriptable, _playerControl, addLevelHeight, fixedTimeStepDivisor,
          isGoalGame, isSeamless, isStrengthenFart, outGameStates, controlType, followFraming)

  const std::vector<std::string>& LevelsName() const { return levelsName; }
  std::shared_ptr<const game::PlayerParameterScriptable> PlayerParameterScriptable() const {
    return playerParameterScriptable.Get();
  }
  const engine::TemplateRef& PlayerControl() const { return _playerControl; }
  float AddLevelHeight() const { return addLevelHeight; }
  float FixedTimeStepDivisor() const { return fixedTimeStepDivisor; }

  /// The place in the list (from 0) of the entry a designer means by `name`: the entry
  /// itself, its last part ("Level3" for "Tutorial/Level3") or its place counted from 1.
  std::optional<int> FindPlace(const std::string& name) const;

  /// Authoring tool: fills the list from the level templates under "Levels/" + fileName.
  void GetLevelsName();
};

}  // namespace game
