#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/framework/LevelTable.h"
#include "game/player/ControlType.h"

namespace engine {
class Button;
}

namespace game {

class GameManager;
class LevelPrefab;
class PlayerControlBase;

/// Loads the level table, keeps the level index, creates and places levels and
/// runs the transition from one level to the next.
class LevelManager : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> resetButton;
  engine::Vector3 nextAdjustSpawnPosition{0, 0, 0};
  REFLECT(resetButton, nextAdjustSpawnPosition)

  static constexpr const char* levelCountKey = "LevelCount";
  static constexpr const char* kFallbackTable = "LevelTables/25";
  static constexpr const char* kDefaultControl = "PlayerControls/PlayerControl19a";
  static constexpr const char* kDefaultParameters = "PlayerParameters/22";
  static constexpr const char* kDefaultOutGameStates = "OutGameStates/Default";
  static constexpr float kMinFixedTimeStepDivisor = 30;
  static constexpr float kMaxFixedTimeStepDivisor = 600;

  void Init(GameManager* gameManager);
  void ManualUpdate();
  void ManualFixedUpdate();
  void SetLoadLevelFlag(int levelMoveRequest, float delayTime, bool isReload);

  bool isLoadingLevel() const { return isLoadingLevel_; }
  /// No level of the table could be played: the load error is shown and no level is requested.
  bool gaveUp() const { return unplayableLevels_ >= (pinnedLevel_ ? 1 : levelsName_.size()); }
  /// The one place of the table played over and over (`--level`), if any.
  const std::optional<int>& pinnedLevel() const { return pinnedLevel_; }
  bool isStrentghenFart() const { return isStrentghenFart_; }
  float AddLevelHeight() const { return addLevelHeight_; }
  ControlType controlType() const { return controlType_; }
  int fixedTimeStepDivisor() const { return fixedTimeStepDivisor_; }
  int pureLevelIndex() const { return currentLevelData; }
  /// The pure index of the level built as the current one: while a change is
  /// under way it is still the left level's, whose number the screen shows.
  int shownLevelIndex() const { return shownLevelIndex_; }
  int normalizedLevelIndex() const;
  LevelPrefab* currentLevel() const;
  LevelPrefab* beforeLevel() const;
  LevelPrefab* nextLevel() const;
  PlayerControlBase* PlayerControl() const;
  std::shared_ptr<const game::PlayerParameterScriptable> PlayerParameterScriptable() const { return parameterAsset_; }
  const std::vector<std::string>& levelsName() const { return levelsName_; }
  const std::optional<int>& levelMoveRequest() const { return levelMoveRequest_; }
  /// The table in use (the fallback's after a load error).
  const LevelTable& table() const { return table_; }

  bool isGoalGame = false;
  bool isSeamLess = false;
  int currentLevelData = 0;

 private:
  std::shared_ptr<const LevelTable> LoadErrorFallback(std::string failed);
  /// The level index a transition with `request` leads to.
  int LevelIndexAfter(int request) const;
  /// A level index as a place in the list.
  int Normalized(int levelIndex) const;
  engine::Ref<PlayerControlBase> BuildControl(const std::string& path);
  LevelPrefab* CreateLevel(int index, engine::GameObject* parent = nullptr);
  /// Builds the level that `request` leads to under an inactive holder, woken later by TakeStagedLevel.
  void StageLevel(int request);
  /// The staged level, woken at the scene's root, when it is the one for `index`; null otherwise.
  LevelPrefab* TakeStagedLevel(int index);
  void DropStagedLevel();
  engine::Routine CoStageLevel(int request);
  void PlaceNextLevel();
  void LevelStart();
  /// A level that was built and has a player the table's control scheme can move.
  bool CurrentLevelPlayable() const;
  /// Moves on past a level that cannot be played; after a whole round of them, shows the load error.
  void SkipUnplayableLevel();
  engine::Routine TransitionHead();
  engine::Routine CoPlainLevel();
  engine::Routine CoSeamlessLevel();
  engine::Routine CoPrepareNextLevel();
  void DestroyLevel(engine::Ref<LevelPrefab>& level);

  engine::Ref<GameManager> gameManager_;
  std::vector<std::string> levelsName_{"Level0"};
  LevelTable table_;
  std::shared_ptr<const game::PlayerParameterScriptable> parameterAsset_;
  engine::Ref<PlayerControlBase> playerControl_;
  engine::Ref<LevelPrefab> beforeLevel_, currentLevel_, nextLevel_;
  engine::Ref<engine::GameObject> stagingHolder_;
  engine::Ref<LevelPrefab> stagedLevel_;
  int stagedIndex_ = -1;
  std::optional<int> levelMoveRequest_;
  std::optional<int> pinnedLevel_;
  int shownLevelIndex_ = 0;
  float delayTime_ = 0;
  bool isCoLevelLoadRunning_ = false;
  bool isReload_ = false;
  bool isLoadingLevel_ = false;
  /// Levels in a row that could not be played; a whole round of the table gives up.
  std::size_t unplayableLevels_ = 0;
  int levelBeforeSkipping_ = 0;
  bool skippingLevel_ = false;
  bool isStrentghenFart_ = false;
  float addLevelHeight_ = 0;
  ControlType controlType_ = ControlType::None;
  int fixedTimeStepDivisor_ = 120;
};

}  // namespace game
