#pragma once
#include <functional>
#include <string>

#include "engine/animation/HumanBodyBones.h"
#include "engine/core/Math.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody;
}  // namespace engine
namespace Vexlo {
class SoundManager;
}

namespace game {

class PlayerMain;
class DieBehavior;

/// What level objects need of the running game, in one place. Each answer
/// comes from the game manager unless an override is set; tests set the
/// overrides to put a level object into a known situation without a whole game.
struct LevelServices {
  static inline std::function<GameManager::GameState()> gameState;
  static inline std::function<PlayerMain*()> player;
  static inline std::function<int()> fixedTimeStepDivisor;
  static inline std::function<void()> slowDownPhysics;
  static inline std::function<void()> comboText;
  static inline std::function<Vexlo::SoundManager*()> soundManager;
  static inline std::function<int()> seVersion;
  static inline std::function<std::string()> levelTable;
  static inline std::function<InputProvider::InputType()> inputType;
  static void Clear();

  /// ChangeLevel when there is no game.
  static GameManager::GameState GameState();
  static bool IsPlaying() { return GameState() == GameManager::GameState::Playing; }
  static PlayerMain* Player();
  /// 120 when there is no game, the level manager's default.
  static int FixedTimeStepDivisor();
  static void SlowDownPhysics();
  static void ShowComboText();
  static Vexlo::SoundManager* SoundManager();
  static int SeVersion();
  static std::string LevelTable();
  static InputProvider::InputType InputType();
  /// Plays `name` on the animator through the game's shared clip store.
  static void SetAnimation(engine::Animator* animator, const std::string& name);
};

namespace levelobjects {

/// v / |v|, or zero when |v| is not above 1e-5.
engine::Vector3 NormalizedOrZero(const engine::Vector3& v);

/// The rigid body of a humanoid bone: on the bone itself (a ragdoll animated
/// directly) or, for an active ragdoll whose animator drives a separate
/// skeleton, the body of the same name under `character`.
engine::Rigidbody* BoneRigidbody(engine::Animator* animator, engine::HumanBodyBones bone, const engine::GameObject& character);

/// The knock-out interface a touched object answers for. A body part of the
/// player counts only when it is one of the player's upper bodies (as the
/// hazards want it); any other object answers for its character.
DieBehavior* FindDieBehavior(engine::GameObject& other);

/// True when `body` is one of the player's upper bodies.
bool IsPlayerUpperBody(const PlayerMain& player, const engine::Rigidbody* body);

}  // namespace levelobjects

}  // namespace game
