/*
 * Drives the game's frame. Start wires the services and loads the save; Update then advances the
 * state, judges failure and goals, and runs the camera, level, UI and input steps in that order. A
 * level goes from Pause to Playing, to Complete or GameOver, to ChangeLevel, and back to Pause
 * once loading ends. The physics slow-down runs beside this in FixedUpdate, working from snapshots
 * that SlowDownPhysics takes. Progress lives in one save record, written through StoreSaveData,
 * which a SaveBatch can hold back.
 */
#include "game/framework/GameManager.h"

#include <fmt/format.h>

#include "engine/camera/CameraBrain.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/framework/CameraController.h"
#include "game/app/GameOptions.h"
#include "game/content/Coins.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/UIHandler.h"
#include "game/framework/AnimationSetter.h"
#include "game/player/PlayerMain.h"
#include "game/player/PlayerParametersController.h"
#include "game/sound/SoundServices.h"
#include "kit/sound/SoundManager.h"
#include "kit/system/SystemService.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(GameManager)

namespace {
// The switch covers each named state; "?" is left for a value outside the enum.
const char* StateName(GameManager::GameState state) {
  switch (state) {
    case GameManager::GameState::Pause: return "Pause";
    case GameManager::GameState::Playing: return "Playing";
    case GameManager::GameState::Complete: return "Complete";
    case GameManager::GameState::GameOver: return "GameOver";
    case GameManager::GameState::Reset: return "Reset";
    case GameManager::GameState::ChangeLevel: return "ChangeLevel";
  }
  return "?";
}
}  // namespace

// Order matters: the A/B entries go to the system service before its assigned values are fetched,
// and the level table and save record are settled before the level manager, UI and player
// parameters are initialised, so those can read them from here.
void GameManager::Start() {
  auto entries = abTests_.CreateEntries();
  if (systemService) {
    systemService->ManualStart(cpiTestKit.Get(), entries, {});
    StartNoConnectionWindow();
    abTests_.FetchAssigned(systemService->GetAbTestValueList());
    // A level table named on the command line wins over the A/B value.
    if (!GameOptions::Current().levelTable.empty()) abTests_.LevelTable = GameOptions::Current().levelTable;
    // The store always hands back a record: a fresh one when none is stored or it can't be read.
    saveData_ = systemService->LoadUserData<game::SaveData>();
  } else {
    Log::Error("SystemService is not assigned");
  }

  if (!instance_) {
    instance_ = engine::Ref<GameManager>(this);
    // The game's sound players find the kit's sound manager and the install's
    // sound variant through these; unset, every one of them stays silent.
    Vexlo::HyperCasual::SoundServices::soundManager = [] {
      GameManager* gm = instance();
      return gm ? gm->SoundManager() : nullptr;
    };
    Vexlo::HyperCasual::SoundServices::seVersion = [] {
      GameManager* gm = instance();
      return gm ? gm->AbTests().SeVersion : 0;
    };
  } else if (instance_.Get() != this) {
    scene().Destroy(gameObject());
  }

  if (auto* camera = engine::Camera::main()) cameraBrain_ = engine::Ref<engine::CameraBrain>(camera->GetComponent<engine::CameraBrain>());
  engine::Time::SetTargetFrameRate(120);
  if (_animationSetter) _animationSetter->Init();
  if (playerParametersController) playerParametersController->gameObject().SetActive(true);
  _levelManager->Init(this);
  _uiHandler->Init();
  playerParametersController->Init();
}

void GameManager::StartNoConnectionWindow() {
  // Default-built settings supply the fallback, so a missing asset is logged but the window is
  // still set up.
  float tolerance = NoConnectionSettings{}.torrelanceSeconds;
  if (auto settings = noConnectionSettings.Get()) {
    tolerance = settings->torrelanceSeconds;
  } else {
    Log::Error(fmt::format("GameManager: no no-connection settings at \"{}\"; the window waits {} s offline",
                           noConnectionSettings.path, tolerance));
  }
  systemService->InitNoConnectionWindow(tolerance);
}

// Only the registered instance clears the sound hooks; a duplicate going away must not silence the
// live one.
void GameManager::OnDestroy() {
  if (instance_.Get() != this) return;
  instance_.Reset();
  Vexlo::HyperCasual::SoundServices::Clear();
}

void GameManager::Update() {
  // 1. Level-change reset.
  if (gameState_ == GameState::ChangeLevel) {
    if (_inputProvider) _inputProvider->ResetAll();
    if (_coinGenerator) _coinGenerator->Reset();
  }
  // 2. State advance.
  game::LevelManager& levels = *_levelManager;
  // Loading forces ChangeLevel whatever the state was, and the first frame that finds it over
  // moves on to Pause.
  if (levels.isLoadingLevel()) gameState_ = GameState::ChangeLevel;
  if (gameState_ == GameState::ChangeLevel && !levels.isLoadingLevel()) {
    isSlowingDownPhysics_ = false;
    SlowDownPhysicsDelayCounter = 0;
    slowDownPhysicsCounter = 0;
    gameState_ = GameState::Pause;
    if (_soundManager) _soundManager->StopAll(false);
  }
  // This can follow the switch to Pause within the same frame. A level that does not wait for a
  // tap is then already Playing when the camera controller updates, so the controller does not see
  // that Pause.
  if (gameState_ == GameState::Pause && !levels.isLoadingLevel() &&
      (!levels.isStrentghenFart() || (_inputProvider && _inputProvider->inputType() == InputProvider::InputType::MouseDown))) {
    gameState_ = GameState::Playing;
  }
  // 3. Failure judgement first, so a failure beats a goal reached in the same frame.
  if (gameState_ == GameState::Playing && !gameOverFlags_.empty()) {
    for (auto& flag : gameOverFlags_) {
      GameOverFlag* f = flag.Get();
      // A flag whose object is gone resolves to null and counts as not failed.
      if (f && f->isFailed()) {
        Log::Info(fmt::format("gameState : {} -> GameOver", StateName(gameState_)));
        gameState_ = GameState::GameOver;
        SetResult(false);
        break;
      }
    }
  }
  // 4. Goal judgement: at most one goal is removed per frame.
  PlayerMain* player = playerMain.Get();
  if (gameState_ == GameState::Playing && player && player->playerState() != PlayerMain::PlayerState::Wait &&
      !goalFlags_.empty()) {
    // The erase invalidates the iterator, hence the break. Three goals completed at once are taken
    // off over three frames, and the result comes in the third.
    for (auto it = goalFlags_.begin(); it != goalFlags_.end(); ++it) {
      GameClearFlag* f = it->Get();
      if (f && f->isCompleted()) {
        goalFlags_.erase(it);
        Log::Info(fmt::format("goalFlags{}", goalFlags_.size()));
        break;
      }
    }
    if (goalFlags_.empty()) {
      // Leaving Playing here keeps later frames from judging the level again, so the result is set
      // once.
      gameState_ = GameState::Complete;
      SetResult(true);
    }
  }
  // 5-8.
  if (_cameraController) _cameraController->ManualUpdate();
  levels.ManualUpdate();
  if (_uiHandler) _uiHandler->ManualUpdate();
  if (_inputProvider) _inputProvider->ManualUpdate();
}

// The slow-down goes first, so the level and coin steps work with gravity and velocities already
// scaled.
void GameManager::FixedUpdate() {
  SlowDownPhysicsStep();
  if (_levelManager) {
    _levelManager->ManualFixedUpdate();
    if (LevelPrefab* level = _levelManager->currentLevel()) level->ManualFixedUpdate();
  }
  if (_coinGenerator) _coinGenerator->ManualFixedUpdate();
}

void GameManager::LateUpdate() {
  if (_levelManager) {
    if (LevelPrefab* level = _levelManager->currentLevel()) level->ManualLateUpdate();
  }
  if (_uiHandler) _uiHandler->ManualLateUpdate();
}

// The level manager and the state change get the same total delay: times of 1, 0.5 and 0.5 seconds
// make both wait 2. A seamless table shows the result image only when an interstitial is expected;
// other tables show it without asking.
void GameManager::SetResult(bool isClear) {
  float delay = settingNextLevelDelayTime + scalingResultDuration + loadingNextLevelDelayTime;
  bool seamless = _levelManager->isSeamLess;
  if (!seamless || (systemService && systemService->WillShowInterstitial(InterstitialInterval(), delay))) {
    if (_uiHandler) {
      _uiHandler->SetResultImage(isClear, settingNextLevelDelayTime, scalingResultDuration, loadingNextLevelDelayTime);
    }
  }
  _levelManager->SetLoadLevelFlag(isClear ? 1 : 0, delay, false);
  StartRoutine(DelaySettingChangeLevelState(delay));
}

// The next Update to begin in this state resets input and coins before it looks at loading.
engine::Routine GameManager::DelaySettingChangeLevelState(float delay) {
  co_await engine::WaitSeconds(delay);
  gameState_ = GameState::ChangeLevel;
}

// Unlike the failure flags below, an empty list is refused and the old goals stay: Update can only
// reach Complete by emptying a list that had goals in it.
void GameManager::SetGoalFlags(const std::vector<GameClearFlag*>& flags) {
  if (flags.empty()) {
    Log::Error("SetGoalFlags is empty");
    return;
  }
  goalFlags_.clear();
  for (GameClearFlag* f : flags) goalFlags_.emplace_back(f);
}

void GameManager::SetGameOverFlags(const std::vector<GameOverFlag*>& flags) {
  // An empty list still replaces the old one: the previous level's failure
  // objects must not end the new level.
  gameOverFlags_.clear();
  for (GameOverFlag* f : flags) gameOverFlags_.emplace_back(f);
}

void GameManager::SetWorldRigidbodiesAndParticles(const std::vector<engine::Rigidbody*>& bodies,
                                                  const std::vector<engine::ParticleSystem*>& particles) {
  if (bodies.empty() || particles.empty()) return;
  worldRigidbodies.clear();
  worldParticles.clear();
  for (auto* b : bodies) worldRigidbodies.emplace_back(b);
  for (auto* p : particles) worldParticles.emplace_back(p);
}

// Takes the snapshots that SlowDownPhysicsStep scales from and restores. A missing body or
// particle system still gets an entry, so index i means the same object in a snapshot and in its
// source list.
void GameManager::SlowDownPhysics(std::optional<float> velocityMultiplier, std::optional<float> torqueMultiplier) {
  // A call during a slow-down is ignored; otherwise the slowed values would be saved as the normal
  // ones.
  if (isSlowingDownPhysics_) return;
  defaultVelocities.clear();
  for (auto& body : worldRigidbodies) {
    engine::Vector3 v = body ? body->velocity() : engine::Vector3(0.0f);
    defaultVelocities.push_back(v);
  }
  defaultAngularVelocities.clear();
  if (PlayerMain* player = playerMain.Get()) {
    for (auto& body : player->allRigidbodies()) {
      defaultAngularVelocities.push_back(body ? body->angularVelocity() : engine::Vector3(0.0f));
    }
  }
  defaultParticleSpeeds.clear();
  for (auto& ps : worldParticles) defaultParticleSpeeds.push_back(ps ? ps->main.simulationSpeed : 1.0f);
  defaultGravity = engine::Physics::gravity();
  SlowDownPhysicsDelayCounter = 0;
  slowDownPhysicsCounter = 0;
  // The two arguments override only velocity and spin; gravity and particle speed stay on
  // slowDownPhysicsMultiplier.
  slowDownPhysicsVelocityMultiplier = velocityMultiplier.value_or(slowDownPhysicsMultiplier);
  slowDownPhysicsTorqueMultiplier = torqueMultiplier.value_or(slowDownPhysicsMultiplier);
  isSlowingDownPhysics_ = true;
}

// Passes through three phases, one per fixed step at most: wait, slow, restore. With a step of
// 0.25, a delay of 0.5 and a duration of 1, steps 1 and 2 wait, 3 to 6 slow, and 7 restores.
// Without a player or spine the effect is held where it is, not cancelled.
void GameManager::SlowDownPhysicsStep() {
  PlayerMain* player = playerMain.Get();
  if (!isSlowingDownPhysics_ || !player || !player->spineRigidbody) return;
  // A level change drops the effect; stepping it meanwhile would slow the
  // gravity the new level has just set, and nothing would restore it.
  if (gameState_ == GameState::ChangeLevel || (_levelManager && _levelManager->isLoadingLevel())) return;
  float step = engine::Time::fixedDeltaTime();
  auto& playerBodies = player->allRigidbodies();
  if (SlowDownPhysicsDelayCounter < SlowDownPhysicsDelayDuration) {
    SlowDownPhysicsDelayCounter += step;
    return;
  }
  if (slowDownPhysicsCounter < slowDownPhysicsDuration) {
    slowDownPhysicsCounter += step;
    engine::Physics::SetGravity(defaultGravity * slowDownPhysicsMultiplier);
    engine::Vector3 spine = player->spineRigidbody->position();
    for (auto& ref : worldRigidbodies) {
      engine::Rigidbody* body = ref.Get();
      if (!body || body->isKinematic || glm::distance(body->position(), spine) > slowDownTargetDistance) continue;
      // Multiplies the current velocity, so it compounds: at 0.5, a speed of 8 becomes 4, 2, then
      // 1 over three steps, other forces aside. Gravity, spin and particle speed are scaled from
      // their saved values and hold steady.
      body->SetVelocity(body->velocity() * slowDownPhysicsVelocityMultiplier);
    }
    // The source list can change length after the snapshot, so both sizes bound the loop.
    for (std::size_t i = 0; i < playerBodies.size() && i < defaultAngularVelocities.size(); ++i) {
      if (auto* body = playerBodies[i].Get()) {
        body->SetAngularVelocity(defaultAngularVelocities[i] * slowDownPhysicsTorqueMultiplier);
      }
    }
    for (std::size_t i = 0; i < worldParticles.size() && i < defaultParticleSpeeds.size(); ++i) {
      if (auto* ps = worldParticles[i].Get()) ps->main.simulationSpeed = defaultParticleSpeeds[i] * slowDownPhysicsMultiplier;
    }
    return;
  }
  // Gives back the velocities held when SlowDownPhysics was called, before the delay, and to
  // bodies beyond slowDownTargetDistance as well.
  for (std::size_t i = 0; i < worldRigidbodies.size() && i < defaultVelocities.size(); ++i) {
    engine::Rigidbody* body = worldRigidbodies[i].Get();
    if (body && !body->isKinematic) body->SetVelocity(defaultVelocities[i]);
  }
  for (std::size_t i = 0; i < playerBodies.size() && i < defaultAngularVelocities.size(); ++i) {
    if (auto* body = playerBodies[i].Get()) body->SetAngularVelocity(defaultAngularVelocities[i]);
  }
  for (std::size_t i = 0; i < worldParticles.size() && i < defaultParticleSpeeds.size(); ++i) {
    if (auto* ps = worldParticles[i].Get()) ps->main.simulationSpeed = defaultParticleSpeeds[i];
  }
  engine::Physics::SetGravity(defaultGravity);
  SlowDownPhysicsDelayCounter = 0;
  slowDownPhysicsCounter = 0;
  // Cleared last, which lets the next SlowDownPhysics call take fresh snapshots.
  isSlowingDownPhysics_ = false;
}

// Inside a batch this only notes that a write is due; saveData_ itself has already changed, so
// readers see the new values at once.
void GameManager::StoreSaveData() {
  if (saveBatchDepth_ > 0) {
    saveBatchPending_ = true;
    return;
  }
  if (systemService) systemService->SaveUserData(saveData_);
}

// Batches nest by depth, and only the outermost one writes.
GameManager::SaveBatch::SaveBatch(GameManager& gameManager) : gameManager_(&gameManager) {
  ++gameManager.saveBatchDepth_;
}

GameManager::SaveBatch::~SaveBatch() {
  GameManager* gm = gameManager_.Get();
  // The decrement comes before the pending test, so the depth drops even when nothing was saved.
  // With two nested batches and three saves, the inner end takes 2 to 1 and writes nothing; the
  // outer end reaches 0 and writes once.
  if (!gm || --gm->saveBatchDepth_ > 0 || !gm->saveBatchPending_) return;
  gm->saveBatchPending_ = false;
  // The depth is 0 by now, so this call writes instead of marking the batch pending again.
  gm->StoreSaveData();
}

void GameManager::SaveMoney(int money) {
  saveData_.money = money;
  StoreSaveData();
  Log::Info(fmt::format("SaveMoney : money : {}", saveData_.money));
}

void GameManager::AddAndSaveFartForceLevel() {
  saveData_.fartforceLevel += 1;
  StoreSaveData();
  Log::Info(fmt::format("SaveFartForceLevel : {}", saveData_.fartforceLevel));
}

void GameManager::AddAndSaveFartSpeedLevel() {
  saveData_.fartIntervalLevel += 1;
  StoreSaveData();
  Log::Info(fmt::format("SaveFartIntervalSpend : {}", saveData_.fartIntervalLevel));
}

void GameManager::AddAndSaveFartRangeLevel() {
  saveData_.fartRangeLevel += 1;
  StoreSaveData();
  Log::Info(fmt::format("SaveFartRangeSpend : {}", saveData_.fartRangeLevel));
}

void GameManager::SaveLevelData(int levelIndex) {
  saveData_.levelIndex = levelIndex;
  StoreSaveData();
}

// The record shares ownership of the object, so a caller that keeps its pointer and edits through
// it changes the save data too, though nothing is written until the next store.
void GameManager::SaveParameter(std::shared_ptr<PlayerParameter> playerParameter) {
  saveData_.playerParameter = std::move(playerParameter);
  StoreSaveData();
}

// These accessors give null when the reference is unset or its object is gone, so callers test the
// result before use.
Vexlo::HyperCasual::SystemService* GameManager::SystemService() const { return systemService.Get(); }
engine::CameraBrain* GameManager::cameraBrain() const { return cameraBrain_.Get(); }
game::LevelManager* GameManager::LevelManager() const { return _levelManager.Get(); }
UIHandler* GameManager::uiHandler() const { return _uiHandler.Get(); }
InputProvider* GameManager::inputProvider() const { return _inputProvider.Get(); }
AnimationSetter* GameManager::animationSetter() const { return _animationSetter.Get(); }
CameraController* GameManager::cameraController() const { return _cameraController.Get(); }
game::PlayerParametersController* GameManager::PlayerParametersController() const { return playerParametersController.Get(); }
Vexlo::SoundManager* GameManager::SoundManager() const { return _soundManager.Get(); }

}  // namespace game
