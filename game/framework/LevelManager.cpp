/*
 * Loads the level table, applies its settings and carries the game from one level to the next.
 * Init picks the level names, control scheme and player parameters, each with a fallback, then
 * finds or requests the first level. A change begins as a value in levelMoveRequest_; the
 * transition routine that ManualUpdate starts waits for it in TransitionHead, then swaps levels in
 * the plain or the seamless way. Both ways end in LevelStart, which clears the request, lets a new
 * routine start and either plays the level or asks for the one after it.
 */
#include "game/framework/LevelManager.h"

#include <set>
#include <utility>

#include <fmt/format.h>

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Json.h"
#include "engine/core/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/app/GameOptions.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/StageColliderSetter.h"
#include "game/framework/UIHandler.h"
#include "game/player/PlayerControlBase.h"
#include "kit/system/SystemService.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(LevelManager)

int LevelManager::LevelIndexAfter(int request) const {
  // A pinned level ignores the request, so next, previous and reload all lead back to it.
  // Otherwise the result is not wrapped: 9 + 1 gives 10 even in a table of 10, and Normalized
  // turns that into place 0.
  return pinnedLevel_ ? *pinnedLevel_ : currentLevelData + request;
}

// Maps a running level count to a place in the table. The remainder keeps the sign of its left
// side in C++, so with 10 levels 23 gives 3, while -1 gives -1 and needs the added count to become
// 9.
int LevelManager::Normalized(int levelIndex) const {
  int count = static_cast<int>(levelsName_.size());
  if (count == 0) return 0;
  int index = levelIndex % count;
  return index < 0 ? index + count : index;
}

int LevelManager::normalizedLevelIndex() const { return Normalized(currentLevelData); }

// Serves Init, which also takes its settings from the returned table, and CreateLevel, which
// ignores the result and uses only the replaced names.
std::shared_ptr<const LevelTable> LevelManager::LoadErrorFallback(std::string failed) {
  // Loading every table first surfaces broken ones in the log, as the store would.
  engine::Resources::LoadAllData<LevelTable>("LevelTables");
  auto fallback = engine::Resources::LoadData<LevelTable>(kFallbackTable);
  // A missing or empty fallback leaves the old names in place, so this never empties a list that
  // had entries.
  if (fallback && !fallback->levelsName.empty()) levelsName_ = fallback->levelsName;
  Log::Error(fmt::format("Failed to load level table : {} , so load {} instead.", failed, kFallbackTable));
  return fallback;
}

// The order matters: the table comes first because all later settings are read from it, and the
// level comes last because LevelStart needs the control scheme to judge whether it can be played.
void LevelManager::Init(GameManager* gameManager) {
  gameManager_ = engine::Ref<GameManager>(gameManager);
  std::string tablePath = "LevelTables/" + gameManager->AbTests().LevelTable;
  auto table = engine::Resources::LoadData<LevelTable>(tablePath);
  if (!table) {
    table = LoadErrorFallback(tablePath);
  } else {
    levelsName_ = table->levelsName;
  }
  // Kept as an own copy; if not even the fallback loaded, table_ stays as it was and the checks
  // below supply defaults.
  if (table) table_ = *table;
  if (levelsName_.empty()) {
    Log::Error("the level table lists no levels; keeping \"Level0\"");
    // From here on the list has at least one name, which CreateLevel relies on when it indexes
    // without checking for an empty list.
    levelsName_ = {"Level0"};
  }
  if (const std::string& only = GameOptions::Current().level; !only.empty()) {
    // A designer trying one level: it alone, over and over, as the campaign
    // has it at its place (its number, coins and look) the first time round.
    if (std::optional<int> place = table_.FindPlace(only)) {
      pinnedLevel_ = *place;
    } else {
      Log::Error(fmt::format("--level: the table {} has no level \"{}\"; playing the whole table", tablePath, only));
    }
  }

  // The divisor is in physics steps per second: 120 makes a step of 1/120 s, about 8.3 ms. Zero or
  // a negative value means the table sets none.
  float divisor = table_.fixedTimeStepDivisor > 0 ? table_.fixedTimeStepDivisor : 120.0f;
  // More physics steps than a phone can run each frame would freeze the game.
  float bounded = std::clamp(divisor, kMinFixedTimeStepDivisor, kMaxFixedTimeStepDivisor);
  if (bounded != divisor) {
    Log::Warning(fmt::format("fixedTimeStepDivisor {} is outside {} to {} steps per second; using {}", divisor,
                             kMinFixedTimeStepDivisor, kMaxFixedTimeStepDivisor, bounded));
    divisor = bounded;
  }
  engine::Time::SetFixedDeltaTime(1.0f / divisor);
  // The fraction is dropped only in this stored copy: with a divisor of 62.5 within the bounds,
  // the step is 1/62.5 s but 62 is kept here.
  fixedTimeStepDivisor_ = static_cast<int>(divisor);

  if (resetButton) {
    engine::Ref<LevelManager> self(this);
    resetButton->onClick.AddListener([self] {
      // A request already waiting wins, so a tap during a level change or its delay cannot turn a
      // move to the next level into a restart. Passing true for the reload keeps the restart from
      // being reported as a failed level.
      if (LevelManager* m = self.Get(); m && !m->levelMoveRequest_) m->SetLoadLevelFlag(0, 0, true);
    });
  }

  std::string controlPath = table_._playerControl.empty() ? kDefaultControl : table_._playerControl.path;
  playerControl_ = BuildControl(controlPath);
  if (!playerControl_ && table_._playerControl.empty()) Log::Error("PlayerControl is not assigned!");
  // Skipped when the default itself was the one that failed, since building it again would change
  // nothing. With no control scheme at all, CurrentLevelPlayable rejects every level and the load
  // error is shown in the end.
  if (!playerControl_ && controlPath != kDefaultControl) {
    Log::Error(fmt::format("the control scheme \"{}\" could not be built; using \"{}\"", controlPath, kDefaultControl));
    playerControl_ = BuildControl(kDefaultControl);
  }

  parameterAsset_ = table_.PlayerParameterScriptable();
  if (!parameterAsset_ && !table_.playerParameterScriptable.empty()) {
    Log::Error(fmt::format("no player parameters at \"{}\"; using \"{}\"", table_.playerParameterScriptable.path,
                           kDefaultParameters));
  }
  // Second of three choices: the table's own asset, then the default path, then the set built into
  // the program, so parameterAsset_ is not null after Init.
  if (!parameterAsset_) parameterAsset_ = engine::Resources::LoadData<game::PlayerParameterScriptable>(kDefaultParameters);
  if (!parameterAsset_) {
    // With no parameters at all the character has no mass and no push: nothing could be played.
    Log::Error(fmt::format("no player parameters at \"{}\" either; the player uses the built-in set", kDefaultParameters));
    parameterAsset_ = std::make_shared<const game::PlayerParameterScriptable>(game::PlayerParameterScriptable{BuiltInPlayerParameter()});
  }

  isGoalGame = table_.isGoalGame;
  isSeamLess = table_.isSeamless;
  isStrentghenFart_ = table_.isStrengthenFart;
  addLevelHeight_ = table_.addLevelHeight;
  controlType_ = table_.controlType;

  if (!table_.outGameStates.empty()) {
    gameManager->OutGameStates = table_.outGameStates;
    // The reference is assigned first and tested afterwards; on failure only its path is changed,
    // and the manager then resolves the default.
    if (!table_.outGameStates.Get()) {
      Log::Error(fmt::format("no prices and coin table at \"{}\"; using \"{}\"", table_.outGameStates.path,
                             kDefaultOutGameStates));
      gameManager->OutGameStates.path = kDefaultOutGameStates;
      if (!gameManager->outGameStates()) Log::Error(fmt::format("no prices and coin table at \"{}\" either", kDefaultOutGameStates));
    }
  } else if (isStrentghenFart_) {
    Log::Error("OutGameStates is not assigned!");
  }

  // The level count exists in two stores and the higher one wins: a record at 3 with preferences
  // at 5 gives 5, which is saved back, while a record at 7 stays at 7.
  int prefsLevel = static_cast<int>(engine::Preferences::GetInt(levelCountKey, 0));
  currentLevelData = gameManager->SaveData().levelIndex;
  if (pinnedLevel_) {
    // The player's own place stays stored as it was.
    currentLevelData = *pinnedLevel_;
  } else if (currentLevelData < prefsLevel) {
    currentLevelData = prefsLevel;
    gameManager->SaveLevelData(currentLevelData);
    Log::Warning("currentLevelData And prefsLevelData is different");
  } else {
    Log::Info(fmt::format("currentLevelData{}", currentLevelData));
  }
  shownLevelIndex_ = currentLevelData;

  // A level already in the scene is adopted and started at once, without a transition, a save or
  // an ad.
  if (LevelPrefab* existing = scene().FindObjectOfType<LevelPrefab>()) {
    currentLevel_ = engine::Ref<LevelPrefab>(existing);
    existing->Init(addLevelHeight_);
    LevelStart();
  } else {
    SetLoadLevelFlag(0, 0, true);
    // The first level is on its way from here: the game must not take the
    // empty scene for a level waiting to be played.
    isLoadingLevel_ = true;
  }
}

// Builds the scheme as a child of this object, so it outlives the levels and is reused by each.
// Returns an empty handle when the template cannot be built or holds no control scheme.
engine::Ref<PlayerControlBase> LevelManager::BuildControl(const std::string& path) {
  auto built = engine::Instantiate(scene(), path, &gameObject());
  if (!built.root) return {};
  if (auto* control = built.root->GetComponentInChildren<PlayerControlBase>(true)) return engine::Ref<PlayerControlBase>(control);
  Log::Error(fmt::format("{}: the template has no control scheme (PlayerControlBase)", path));
  scene().DestroyImmediate(*built.root);
  return {};
}

// Only records the change; TransitionHead picks it up. The request is 1 for the next level, -1 for
// the previous and 0 for the same one. The delay is in seconds, and one above zero lets the plain
// way build the level ahead.
void LevelManager::SetLoadLevelFlag(int levelMoveRequest, float delayTime, bool isReload) {
  levelMoveRequest_ = levelMoveRequest;
  delayTime_ = delayTime;
  isReload_ = isReload;
}

void LevelManager::ManualUpdate() {
  // The flag stays set from here until LevelStart, so one transition routine runs at a time; it
  // spends most of a level waiting for a request.
  if (!isCoLevelLoadRunning_) {
    isCoLevelLoadRunning_ = true;
    StartRoutine(isSeamLess ? CoSeamlessLevel() : CoPlainLevel());
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::RightArrow)) {
    levelMoveRequest_ = 1;
  } else if (engine::Input::GetKeyDown(engine::KeyCode::LeftArrow) && currentLevelData > 0) {
    levelMoveRequest_ = -1;
  }
  // Assigned rather than added, so doing it every frame leaves one handler per button. The handle
  // in each makes a press harmless once this object is gone.
  if (GameManager* gm = gameManager_.Get(); gm && gm->SystemService()) {
    engine::Ref<LevelManager> self(this);
    gm->SystemService()->OnPrevLevelButton = [self] {
      if (LevelManager* m = self.Get(); m && m->currentLevelData > 0) m->levelMoveRequest_ = -1;
    };
    gm->SystemService()->OnNextLevelButton = [self] {
      if (LevelManager* m = self.Get()) m->levelMoveRequest_ = 1;
    };
  }
  if (LevelPrefab* level = currentLevel_.Get()) level->ManualUpdate();
  if (PlayerControlBase* control = playerControl_.Get()) control->ManualUpdate();
}

void LevelManager::ManualFixedUpdate() {
  if (PlayerControlBase* control = playerControl_.Get()) control->ManualFixedUpdate();
}

void LevelManager::LevelStart() {
  // Cleared before the level is judged: SkipUnplayableLevel files a new request below, and a later
  // reset would wipe it out.
  levelMoveRequest_.reset();
  delayTime_ = 0;
  isCoLevelLoadRunning_ = false;
  isLoadingLevel_ = false;
  if (!CurrentLevelPlayable()) {
    SkipUnplayableLevel();
    return;
  }
  // Counts failures in a row only, so one playable level gives the table a full new run of
  // attempts.
  unplayableLevels_ = 0;
  if (GameManager* gm = gameManager_.Get(); gm && gm->SystemService()) gm->SystemService()->OnLevelStart(true);
  Log::Info("LevelStarted");
  StartRoutine(CoPrepareNextLevel());
}

bool LevelManager::CurrentLevelPlayable() const {
  LevelPrefab* level = currentLevel_.Get();
  return level && level->PlayerMain() && playerControl_;
}

void LevelManager::SkipUnplayableLevel() {
  std::string name = levelsName_.empty() ? "" : levelsName_[static_cast<std::size_t>(normalizedLevelIndex())];
  // Remembers the place only on the first failure of a run: if 4 and then 5 cannot be played, 4
  // stays remembered while the count goes from 1 to 2.
  if (unplayableLevels_++ == 0) levelBeforeSkipping_ = currentLevelData;
  // Without this stop, a table with no playable level would be cycled through forever.
  if (gaveUp()) {
    // The player's place stays where it was, for when the install is mended.
    currentLevelData = levelBeforeSkipping_;
    Log::Error(fmt::format("level {} cannot be played, nor can any other level of the table; showing the load error",
                           name));
    // No new request is filed on this path, so the transition routine just waits until one comes
    // from elsewhere.
    if (GameManager* gm = gameManager_.Get(); gm && gm->uiHandler()) gm->uiHandler()->ShowLoadError();
    return;
  }
  Log::Error(fmt::format("level {} cannot be played; moving on to the next level", name));
  skippingLevel_ = true;
  SetLoadLevelFlag(1, 0, true);
}

namespace {

// Gathers each string stored under "template" at any depth. For {"template": "A", "children":
// [{"template": "B"}]} it appends A, then B. Repeats are kept; the caller filters them.
void CollectBaseTemplates(const engine::Json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    if (auto base = node.find("template"); base != node.end() && base->is_string()) out.push_back(base->get<std::string>());
    for (const auto& item : node.items()) CollectBaseTemplates(item.value(), out);
  } else if (node.is_array()) {
    for (const auto& item : node) CollectBaseTemplates(item, out);
  }
}

}  // namespace

// Reads the following level's template and every template it builds on, one
// file a frame while this level plays, so that the level change only builds
// objects: reading and parsing them then was a third of its worst frame.
engine::Routine LevelManager::CoPrepareNextLevel() {
  int count = static_cast<int>(levelsName_.size());
  if (count == 0) co_return;
  std::vector<std::string> pending{"Levels/" + levelsName_[static_cast<std::size_t>(Normalized(LevelIndexAfter(1)))]};
  std::set<std::string> seen;
  // Works as a stack: the bases found in a file are pushed on top and read next, until none is
  // left.
  while (!pending.empty()) {
    co_await engine::NextFrame();
    std::string path = std::move(pending.back());
    pending.pop_back();
    // Drops a template that several objects share and also ends the loop if templates refer to
    // each other in a circle.
    if (!seen.insert(path).second) continue;
    if (auto tmpl = engine::Resources::LoadTemplate(path)) CollectBaseTemplates(tmpl->root(), pending);
  }
}

// The part both kinds of change share: it waits for a request, sits out the delay, moves the level
// count, saves and reports it, and gives an ad its chance. The caller touches the old level only
// after this returns, so that level stays in place until then.
engine::Routine LevelManager::TransitionHead() {
  while (!levelMoveRequest_) co_await engine::NextFrame();
  // A level shown for a while after its end has the next one built in the
  // meantime, so the change itself only wakes it.
  if (delayTime_ > 0 && !isSeamLess) StartRoutine(CoStageLevel(*levelMoveRequest_));
  co_await engine::WaitSeconds(delayTime_);
  // Set before the index moves, so that a CoStageLevel still waiting sees it and gives up instead
  // of staging one level too far.
  isLoadingLevel_ = true;
  // Read again after the delay because the request may have changed meanwhile; a level staged for
  // the old one then fails the index check in TakeStagedLevel.
  int request = levelMoveRequest_.value_or(0);
  currentLevelData = LevelIndexAfter(request);
  GameManager* gm = gameManager_.Get();
  // A level passed over was never started: it has no end to report and earns no
  // ad, and the place reached is stored only once a level plays.
  bool skipping = std::exchange(skippingLevel_, false);
  if (gm && !skipping && !pinnedLevel_) gm->SaveLevelData(currentLevelData);
  auto* kit = gm ? gm->SystemService() : nullptr;
  if (kit && !skipping) {
    // Only a step forward counts as a finished level, and only a plain restart as a failed one;
    // going back or reloading reports neither.
    if (request == 1) {
      kit->OnLevelEnd(true);
    } else if (request == 0 && !isReload_) {
      kit->OnLevelFail(true);
    }
    co_await kit->CoTryShowInterstitial(GameManager::InterstitialInterval(), "");
  }
}

// Takes the handle by reference to clear it too; an empty handle or a level already gone is fine.
void LevelManager::DestroyLevel(engine::Ref<LevelPrefab>& level) {
  if (LevelPrefab* l = level.Get()) scene().DestroyImmediate(l->gameObject());
  level.Reset();
}

// Returns null when nothing could be built. Callers store that as an empty handle, and LevelStart
// then treats the level as unplayable and moves on.
LevelPrefab* LevelManager::CreateLevel(int index, engine::GameObject* parent) {
  Log::Info(fmt::format("goToNextLevel{}levels{}", index, levelsName_.size()));
  if (index < 0 || index >= static_cast<int>(levelsName_.size())) index = 0;
  auto tmpl = engine::Resources::LoadTemplate("Levels/" + levelsName_[static_cast<std::size_t>(index)]);
  if (!tmpl) {
    // This may replace the whole list, so the index is checked against the new size: 12 in a
    // fallback list of 10 becomes 0.
    LoadErrorFallback(levelsName_[static_cast<std::size_t>(index)]);
    if (index >= static_cast<int>(levelsName_.size())) index = 0;
    if (!levelsName_.empty()) tmpl = engine::Resources::LoadTemplate("Levels/" + levelsName_[static_cast<std::size_t>(index)]);
  }
  if (!tmpl) {
    Log::Error(fmt::format("Failed to create the level {}", index));
    return nullptr;
  }
  auto result = engine::Instantiate(scene(), *tmpl, parent);
  if (!result.root) {
    Log::Error(fmt::format("Failed to create the level {}", tmpl->path()));
    return nullptr;
  }
  LevelPrefab* level = result.root->GetComponent<LevelPrefab>();
  if (!level) {
    Log::Error(fmt::format("{} has no LevelPrefab at its root", tmpl->path()));
    // Nothing would own or ever destroy it.
    scene().DestroyImmediate(*result.root);
  }
  return level;
}

// Two frames after the end, clear of the frame that ends the level (its
// results and effects), and only while the same change is still to come.
engine::Routine LevelManager::CoStageLevel(int request) {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  // An empty request also compares unequal, so a withdrawn change stages nothing.
  if (isLoadingLevel_ || levelMoveRequest_ != request) co_return;
  StageLevel(request);
}

void LevelManager::StageLevel(int request) {
  DropStagedLevel();
  int count = static_cast<int>(levelsName_.size());
  if (count == 0) return;
  int index = Normalized(LevelIndexAfter(request));
  // A level that will not load is left to the change, which falls back as it always has.
  if (!engine::Resources::LoadTemplate("Levels/" + levelsName_[static_cast<std::size_t>(index)])) return;
  engine::GameObject& holder = scene().CreateGameObject("Next level");
  // Must come before the level is built beneath it: under an inactive parent the level stays
  // asleep and does not run beside the one still shown.
  holder.SetActive(false);
  stagingHolder_ = engine::Ref<engine::GameObject>(&holder);
  // May be empty if the build fails; TakeStagedLevel then returns null and CoPlainLevel builds the
  // level itself.
  stagedLevel_ = engine::Ref<LevelPrefab>(CreateLevel(index, &holder));
  stagedIndex_ = index;
}

LevelPrefab* LevelManager::TakeStagedLevel(int index) {
  // With nothing staged the index is -1, which no normalized index equals. A level staged for
  // another place is not returned and is destroyed with its holder below.
  LevelPrefab* level = stagedIndex_ == index ? stagedLevel_.Get() : nullptr;
  // Woken where it would have been built: at the root, at the end of the scene's roots.
  if (level) level->transform().SetParent(nullptr, true);
  stagedLevel_.Reset();
  // Safe for the level only because it has left the holder by now; destroying the holder takes
  // everything still under it.
  DropStagedLevel();
  return level;
}

void LevelManager::DropStagedLevel() {
  if (engine::GameObject* holder = stagingHolder_.Get()) scene().DestroyImmediate(*holder);
  stagingHolder_.Reset();
  stagedLevel_.Reset();
  stagedIndex_ = -1;
}

engine::Routine LevelManager::CoPlainLevel() {
  co_await TransitionHead();
  // The old level goes before the new one wakes, so the two are not active together.
  DestroyLevel(currentLevel_);
  LevelPrefab* staged = TakeStagedLevel(normalizedLevelIndex());
  currentLevel_ = engine::Ref<LevelPrefab>(staged ? staged : CreateLevel(normalizedLevelIndex()));
  shownLevelIndex_ = currentLevelData;
  if (LevelPrefab* level = currentLevel_.Get()) level->Init(addLevelHeight_);
  co_await engine::NextFrame();
  LevelStart();
}

void LevelManager::PlaceNextLevel() {
  LevelPrefab* current = currentLevel_.Get();
  LevelPrefab* next = nextLevel_.Get();
  if (!current || !next) return;
  // Checks both levels before giving up, so that one run reports each missing setter.
  for (LevelPrefab* level : {current, next}) {
    if (!level->StageSetter()) {
      level->SetMissingReference();
      Log::Error("StageSetter is null");
    }
  }
  if (!current->StageSetter() || !next->StageSetter()) return;
  float a = current->StageSetter()->groundBottomY();
  float b = next->StageSetter()->roofTopY();
  float c;
  if (isGoalGame) {
    if (!current->GoalTransform()) current->SetMissingReference();
    c = current->GoalTransform() ? current->GoalTransform()->position().x : 0.0f;
  } else {
    // Without a goal, the joining point is the right edge of the ground, taking its x scale as its
    // width: centre 20 and scale 60 give 20 + 30 = 50.
    engine::Transform& ground = current->StageSetter()->Ground();
    c = ground.position().x + ground.localScale().x / 2.0f;
  }
  if (!next->playerRespawnTransform()) {
    next->SetMissingReference();
    Log::Error("PlayerRespawnTransform is null");
  }
  float d = next->StageSetter()->Ground().position().x;
  // With no respawn point, e equals d and the sideways shift below is zero.
  float e = next->playerRespawnTransform() ? next->playerRespawnTransform()->position().x : d;
  engine::Vector3 root = next->transform().position();
  float f = root.y;
  engine::Vector3 adjust = nextAdjustSpawnPosition;
  // Hangs the next level under the current one. With a ground bottom of -10, a roof top of 8 and a
  // root at 0, the root moves to -10 - (8 - 0) = -18, which brings the roof to -10. Sideways, c =
  // 50, d = 0 and e = -6 give 56; if the ground sits at the root's x, the respawn point lands at
  // 50.
  next->transform().SetPosition({c + (d - e) + adjust.x, a - (b - f) + adjust.y, root.z + adjust.z});
  next->Wait();
  Log::Info("SetNextLevel");
}

// Keeps up to three levels: the one left, the one played and the one ahead. A request of 0
// rebuilds the current level where it stood, a negative one rebuilds from scratch, and a positive
// one moves each level down a place and builds a new one ahead.
engine::Routine LevelManager::CoSeamlessLevel() {
  co_await TransitionHead();
  int r = levelMoveRequest_.value_or(0);
  if (r == 0) {
    engine::Vector3 remembered{0.0f};
    if (LevelPrefab* current = currentLevel_.Get()) {
      remembered = current->transform().position();
      DestroyLevel(currentLevel_);
      Log::Info("currentLevel is destroyed");
    } else {
      Log::Info("currentLevel is null");
    }
    currentLevel_ = engine::Ref<LevelPrefab>(CreateLevel(normalizedLevelIndex()));
    // The zero vector stands for no remembered place, which is harmless for a level that did stand
    // at the origin.
    if (remembered != engine::Vector3(0.0f) && currentLevel_) {
      currentLevel_->transform().SetPosition(remembered);
      Log::Info("SetCurrentlevelPosition");
    }
    // A restart keeps the level ahead as it is; this mainly serves the first load, when there is
    // none yet.
    if (!nextLevel_) {
      nextLevel_ = engine::Ref<LevelPrefab>(CreateLevel(Normalized(LevelIndexAfter(1))));
      PlaceNextLevel();
    }
  } else if (r < 0) {
    DestroyLevel(currentLevel_);
    DestroyLevel(beforeLevel_);
    DestroyLevel(nextLevel_);
    Log::Info("currentLevel is destroyed");
    currentLevel_ = engine::Ref<LevelPrefab>(CreateLevel(normalizedLevelIndex()));
    Log::Info("beforeLevel is null");
    nextLevel_ = engine::Ref<LevelPrefab>(CreateLevel(Normalized(LevelIndexAfter(1))));
    PlaceNextLevel();
  } else {
    // Must come before the handle is overwritten, or the oldest level would remain in the scene
    // with nothing left to destroy it.
    DestroyLevel(beforeLevel_);
    beforeLevel_ = currentLevel_;
    if (LevelPrefab* before = beforeLevel_.Get()) {
      before->StopBehaviors();
      // The camera of the level left behind turns to its goal, since the player is about to move
      // on to the next level.
      if (auto* cam = before->camera()) cam->follow = engine::Ref<engine::Transform>(before->GoalTransform());
    }
    currentLevel_ = nextLevel_;
    nextLevel_ = engine::Ref<LevelPrefab>(CreateLevel(Normalized(LevelIndexAfter(1))));
    PlaceNextLevel();
  }

  shownLevelIndex_ = currentLevelData;
  if (r >= 1 && currentLevel_) {
    LevelPrefab* before = beforeLevel_.Get();
    LevelPrefab* current = currentLevel_.Get();
    if (before && !before->camera()) {
      before->SetMissingReference();
      Log::Error("Camera is null");
    }
    if (!current->camera()) {
      current->SetMissingReference();
      Log::Error("Camera is null");
    }
    if (before && before->camera()) before->camera()->gameObject().SetActive(false);
    if (auto* cam = current->camera()) {
      cam->gameObject().SetActive(true);
      cam->follow = engine::Ref<engine::Transform>(current->playerRespawnTransform());
    }
    float elapsed = 0;
    GameManager* gm = gameManager_.Get();
    // Lets the camera blend finish before the new level starts: a one-second blend takes about 60
    // frames at 60 frames a second. Without a brain there is no wait.
    while (gm && gm->cameraBrain() && elapsed < gm->cameraBrain()->defaultBlendTime) {
      elapsed += engine::Time::deltaTime();
      co_await engine::NextFrame();
    }
    // Once the camera has come down the level left above is out of play, and
    // seen from below it is a slab floating in the next level's sky.
    if (LevelPrefab* left = beforeLevel_.Get()) left->gameObject().SetActive(false);
  }
  if (LevelPrefab* current = currentLevel_.Get()) {
    current->gameObject().SetActive(true);
    // The level ahead was built and placed without Init; it gets it here, on becoming the current
    // one.
    current->Init(addLevelHeight_);
  }
  co_await engine::NextFrame();
  // The control scheme outlives the levels, so it is reset before the new one starts.
  if (PlayerControlBase* control = playerControl_.Get()) control->Reset();
  LevelStart();
  Log::Info(fmt::format("SetNextLevel{}", currentLevelData));
}

// These pointers are null when there is no such level, and may go stale at the next level change,
// so they should be fetched anew rather than kept.
LevelPrefab* LevelManager::currentLevel() const { return currentLevel_.Get(); }
LevelPrefab* LevelManager::beforeLevel() const { return beforeLevel_.Get(); }
LevelPrefab* LevelManager::nextLevel() const { return nextLevel_.Get(); }
PlayerControlBase* LevelManager::PlayerControl() const { return playerControl_.Get(); }

}  // namespace game
