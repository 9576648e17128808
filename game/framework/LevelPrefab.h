#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class VirtualCamera;
}

namespace game {

class GameClearFlagsParent;
class GameOverFlagsParent;
class Gimics;
class StageColliderSetter;
class PlayerMain;

/// The root of every level: wires the level into the game when it starts and
/// relays the frame, physics-step and late calls to its player and containers.
/// What the level root needs of a reflector: a physics step and a late step.
class ReflectorLike : public IManualFixedUpdate, public IManualLateUpdate {};

class LevelPrefab : public engine::Behaviour, public IManualUpdate, public IManualFixedUpdate, public IManualLateUpdate {
 public:
  enum class LevelState { Wait = 0, Play = 1, Stop = 2 };
  /// Built in place of a level's own character when that one did not build.
  static constexpr const char* kDefaultPlayer = "Characters/Player";

  engine::Ref<GameClearFlagsParent> gameClearFlagsParent;
  engine::Ref<GameOverFlagsParent> gameoverFlagsParent;
  engine::Ref<Gimics> GimicsParent;
  engine::Ref<engine::Transform> _playerRespawnTransform;
  engine::Ref<StageColliderSetter> stageSetter;
  engine::Ref<game::PlayerMain> playerMain;
  float currentGravity = 9.81f;
  engine::Ref<engine::VirtualCamera> _camera;
  engine::Ref<engine::Transform> goalTransform;
  REFLECT(gameClearFlagsParent, gameoverFlagsParent, GimicsParent, _playerRespawnTransform, stageSetter, playerMain,
          currentGravity, _camera, goalTransform)

  void Init(float addHeight);
  void Wait();
  void StopBehaviors();
  void SetMissingReference();
  void ManualUpdate() override;
  void ManualFixedUpdate() override;
  void ManualLateUpdate() override;

  LevelState levelState() const { return levelState_; }
  engine::Transform* playerRespawnTransform() const;
  StageColliderSetter* StageSetter() const;
  game::PlayerMain* PlayerMain() const;
  engine::VirtualCamera* camera() const;
  engine::Transform* GoalTransform() const;
  /// Where the player is headed: the level's goal, else its goals not yet completed.
  std::vector<engine::Transform*> OpenGoals() const;
  /// The open goal nearest to `from` in the level's plane; null when none is left.
  engine::Transform* NearestOpenGoal(const engine::Vector3& from) const;
  /// Level objects driven after the player in each physics step and after all frame updates.
  const std::vector<engine::Ref<ReflectorLike>>& objectReflectors() const { return objectReflectors_; }

 private:
  void ChooseGoal();
  void FindOrBuildPlayer();
  bool PlayerActive() const;
  engine::Routine CoRegisterWorld();

  std::vector<engine::Ref<ReflectorLike>> objectReflectors_;
  LevelState levelState_ = LevelState::Wait;
};

}  // namespace game
