/*
 * Gives the game's components one place to reach each other: they ask instance() for the manager
 * and take the level manager, UI, input, camera and save record from its accessors. Scene
 * references and timings are public and reflected, while the game state, flag lists and slow-down
 * counters stay private behind methods. LevelManager::Init reads AbTests() and SaveData() and may
 * replace OutGameStates, so the first two must be ready before it runs. InputProvider and
 * GoalPointer consult gameState() to decide whether to act.
 */
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "game/abtest/AbTests.h"
#include "game/framework/ManualInterfaces.h"
#include "game/framework/NoConnectionSettings.h"
#include "game/framework/OutGameStates.h"
#include "game/framework/SaveData.h"

namespace engine {
// Only pointers and handles to these types appear in this header, so their names are enough; a
// source file that calls into one must include its full header itself.
class Rigidbody;
class ParticleSystem;
class CameraBrain;
}  // namespace engine
namespace Vexlo {
class SoundManager;
}
namespace Vexlo::HyperCasual {
class SystemService;
class ICpiTestKit;
}  // namespace Vexlo::HyperCasual

namespace game {

class LevelManager;
class UIHandler;
class InputProvider;
class AnimationSetter;
class CameraController;
class PlayerParametersController;
class CoinGenerator;
class PlayerMain;

/// The one component of the game scene whose engine callbacks drive the game:
/// it starts the kit, owns the game state, judges goals and failures, and
/// calls its children's frame, physics-step and late methods in a fixed order.
class GameManager : public engine::Behaviour {
 public:
  enum class GameState { Pause = 0, Playing = 1, Complete = 2, GameOver = 3, Reset = 4, ChangeLevel = 5 };

  // Scene settings and references.
  engine::Ref<Vexlo::HyperCasual::SystemService> systemService;
  engine::Ref<Vexlo::HyperCasual::ICpiTestKit> cpiTestKit;
  engine::Ref<game::LevelManager> _levelManager;
  float settingNextLevelDelayTime = 1;
  float scalingResultDuration = 1;
  float loadingNextLevelDelayTime = 1;
  engine::Ref<UIHandler> _uiHandler;
  engine::Ref<InputProvider> _inputProvider;
  engine::Ref<AnimationSetter> _animationSetter;
  engine::Ref<CameraController> _cameraController;
  engine::Ref<game::PlayerParametersController> playerParametersController;
  engine::Ref<Vexlo::SoundManager> _soundManager;
  engine::Ref<CoinGenerator> _coinGenerator;
  // LevelManager::Init replaces this when the level table names its own asset, and points it at a
  // default path if that asset does not load.
  engine::AssetRef<game::OutGameStates> OutGameStates;
  engine::AssetRef<NoConnectionSettings> noConnectionSettings;
  float SlowDownPhysicsDelayDuration = 0;
  float slowDownPhysicsMultiplier = 0.2f;
  float slowDownPhysicsDuration = 1;
  float slowDownTargetDistance = 10;
  // Holds the scene fields above and leaves out playerMain, which is run-time state; a new scene
  // setting has to be added here as well.
  REFLECT(systemService, cpiTestKit, _levelManager, settingNextLevelDelayTime, scalingResultDuration,
          loadingNextLevelDelayTime, _uiHandler, _inputProvider, _animationSetter, _cameraController,
          playerParametersController, _soundManager, _coinGenerator, OutGameStates, noConnectionSettings,
          SlowDownPhysicsDelayDuration, slowDownPhysicsMultiplier, slowDownPhysicsDuration, slowDownTargetDistance)

  // Run-time state other components read.
  engine::Ref<PlayerMain> playerMain;

  /// The running game's manager; null before it starts and after it is gone.
  static GameManager* instance() { return instance_.Get(); }

  Vexlo::HyperCasual::SystemService* SystemService() const;
  const game::AbTests& AbTests() const { return abTests_; }
  static constexpr int InterstitialInterval() { return 60; }
  // This is the live record, not a copy: a change made through it alters saveData_ directly,
  // without passing through the Save methods below.
  game::SaveData& SaveData() { return saveData_; }
  // The seamless level change reads its blend time from here; when this is null, that change does
  // not wait for the camera.
  engine::CameraBrain* cameraBrain() const;
  game::LevelManager* LevelManager() const;
  UIHandler* uiHandler() const;
  InputProvider* inputProvider() const;
  AnimationSetter* animationSetter() const;
  CameraController* cameraController() const;
  game::PlayerParametersController* PlayerParametersController() const;
  Vexlo::SoundManager* SoundManager() const;
  bool isSlowingDownPhysics() const { return isSlowingDownPhysics_; }
  float getSlowDownPhysicsDuration() const { return slowDownPhysicsDuration; }
  const std::vector<engine::Ref<GameClearFlag>>& goalFlags() const { return goalFlags_; }
  const std::vector<engine::Ref<GameOverFlag>>& gameOverFlags() const { return gameOverFlags_; }
  GameState gameState() const { return gameState_; }
  std::shared_ptr<const game::OutGameStates> outGameStates() const { return OutGameStates.Get(); }

  void SetGoalFlags(const std::vector<GameClearFlag*>& flags);
  void SetGameOverFlags(const std::vector<GameOverFlag*>& flags);
  void SetWorldRigidbodiesAndParticles(const std::vector<engine::Rigidbody*>& bodies,
                                       const std::vector<engine::ParticleSystem*>& particles);

  void SlowDownPhysics(std::optional<float> velocityMultiplier = std::nullopt,
                       std::optional<float> torqueMultiplier = std::nullopt);
  void ResetSlowDownPhysicsCounter() { slowDownPhysicsCounter = 0; }
  // Moves only the counter to its end value, 1 with the default duration; this call itself neither
  // clears isSlowingDownPhysics_ nor restores a velocity.
  void ForceFinishSlowDownPhysics() { slowDownPhysicsCounter = slowDownPhysicsDuration; }

  void SaveMoney(int money);
  void AddAndSaveFartForceLevel();
  void AddAndSaveFartSpeedLevel();
  void AddAndSaveFartRangeLevel();
  // LevelManager passes the running level count, not a place in the table: with 10 levels, the
  // index after 9 is saved as 10.
  void SaveLevelData(int levelIndex);
  void SaveParameter(std::shared_ptr<PlayerParameter> playerParameter);

  /// While one lives, the progress record's saves wait; the last one to end
  /// writes the record once, so a change made in several steps (a purchase:
  /// parameters, money, level) reaches storage whole or not at all.
  class SaveBatch {
   public:
    explicit SaveBatch(GameManager& gameManager);
    ~SaveBatch();
    // A copy would end a second time for a batch that was begun once, and upset the count of
    // living batches.
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

   private:
    // A handle, so that a batch outliving the manager finds null instead of a dangling pointer.
    engine::Ref<GameManager> gameManager_;
  };

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void SetResult(bool isClear);
  void StartNoConnectionWindow();
  engine::Routine DelaySettingChangeLevelState(float delay);
  void SlowDownPhysicsStep();
  void StoreSaveData();

  // A handle rather than a raw pointer, which is why instance() gives null once the manager is
  // destroyed.
  static inline engine::Ref<GameManager> instance_;

  game::AbTests abTests_;
  game::SaveData saveData_;
  // A count and not a flag, so that an inner batch's end does not release the saves an outer one
  // still holds back.
  int saveBatchDepth_ = 0;
  bool saveBatchPending_ = false;
  engine::Ref<engine::CameraBrain> cameraBrain_;
  // Starts outside Pause and Playing, so InputProvider takes no press and GoalPointer stays hidden
  // until the state first changes.
  GameState gameState_ = GameState::ChangeLevel;
  // Handles, because level objects die with their level.
  std::vector<engine::Ref<GameClearFlag>> goalFlags_;
  std::vector<engine::Ref<GameOverFlag>> gameOverFlags_;
  std::vector<engine::Ref<engine::Rigidbody>> worldRigidbodies;
  std::vector<engine::Ref<engine::ParticleSystem>> worldParticles;

  bool isSlowingDownPhysics_ = false;
  float SlowDownPhysicsDelayCounter = 0;
  float slowDownPhysicsCounter = 0;
  float slowDownPhysicsVelocityMultiplier = 1;
  float slowDownPhysicsTorqueMultiplier = 1;
  std::vector<engine::Vector3> defaultVelocities;
  std::vector<engine::Vector3> defaultAngularVelocities;
  std::vector<float> defaultParticleSpeeds;
  engine::Vector3 defaultGravity{0, -9.81f, 0};
};

}  // namespace game
