/*
 * Turns a built level into a running one and then drives it by hand. Init wakes the containers and
 * the player, settles which goal counts, passes goals, failures, player and camera to the
 * GameManager, and only then sets levelState_ to Play. The three manual steps return early unless
 * that state is Play and the player is active, so Wait and StopBehaviors halt them by changing the
 * state. SetMissingReference fills empty references by search; Init uses stageSetter and
 * _playerRespawnTransform as it finds them, so they must be filled before it runs.
 */
#include "game/framework/LevelPrefab.h"

#include <typeinfo>

#include <fmt/format.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/Goals.h"
#include "game/content/LevelObjectContainer.h"
#include "game/content/PullPlayerToTarget.h"
#include "game/content/ToiletGoal.h"
#include "game/framework/CameraController.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/StageColliderSetter.h"
#include "game/player/PlayerMain.h"
#include "game/player/PlayerParametersController.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(LevelPrefab)

namespace {
// Without a GameManager the answer is ChangeLevel, a state that none of the checks below accept,
// so the level idles instead of reading a null pointer.
GameManager::GameState CurrentGameState() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->gameState() : GameManager::GameState::ChangeLevel;
}
bool PlayingOrGameOver() {
  auto s = CurrentGameState();
  return s == GameManager::GameState::Playing || s == GameManager::GameState::GameOver;
}
// Empty references are skipped, so a level may lack any of the parts passed here.
template <class T>
void Activate(const engine::Ref<T>& ref) {
  if (T* t = ref.Get()) t->gameObject().SetActive(true);
}
template <class T>
void Deactivate(const engine::Ref<T>& ref) {
  if (T* t = ref.Get()) t->gameObject().SetActive(false);
}
}  // namespace

// Looks at the whole parent chain: a player that is itself switched on still counts as inactive
// under an inactive parent.
bool LevelPrefab::PlayerActive() const {
  game::PlayerMain* player = playerMain.Get();
  return player && player->gameObject().activeInHierarchy();
}

void LevelPrefab::Init(float addHeight) {
  GameManager* gm = GameManager::instance();
  // A height of zero or less leaves the stage colliders as they were placed.
  if (addHeight > 0 && stageSetter) {
    stageSetter->SetScales(addHeight);
    stageSetter->SetPositions();
  }
  Activate(_camera);
  Activate(gameClearFlagsParent);
  Activate(gameoverFlagsParent);
  Activate(GimicsParent);
  // Must come before the activation below, because it replaces playerMain with the player found in
  // the hierarchy, which Wait may have put to sleep.
  FindOrBuildPlayer();
  Activate(playerMain);
  for (ReflectorLike* reflector : GetComponentsInChildren<ReflectorLike>(true)) objectReflectors_.emplace_back(reflector);
  bool seamless = gm && gm->LevelManager() && gm->LevelManager()->isSeamLess;
  if (auto* respawn = _playerRespawnTransform.Get()) respawn->gameObject().SetActive(seamless);
  if (gameClearFlagsParent) gameClearFlagsParent->Init();
  if (gameoverFlagsParent) gameoverFlagsParent->Init();
  if (GimicsParent) GimicsParent->Init();
  // Must precede the goal search below: it can move goals out of the clear container, and only
  // what is still under that container is handed to the GameManager.
  ChooseGoal();

  std::vector<GameClearFlag*> goals;
  if (gameClearFlagsParent) goals = gameClearFlagsParent->GetComponentsInChildren<GameClearFlag>();
  if (goals.empty()) {
    Log::Error("GoalFlags not found");
  } else {
    Log::Info(fmt::format("GoalFlags found{}", goals.size()));
  }
  std::vector<GameOverFlag*> failures;
  if (gameoverFlagsParent) failures = gameoverFlagsParent->GetComponentsInChildren<GameOverFlag>();
  if (gm) {
    gm->SetGoalFlags(goals);
    gm->SetGameOverFlags(failures);
    // The target is set before SetPlayerParameters is called further down, so that the controller
    // already points at this level's player.
    if (auto* controller = gm->PlayerParametersController()) controller->target = playerMain;
    gm->playerMain = playerMain;
    if (auto* controller = gm->PlayerParametersController()) controller->SetPlayerParameters();
  }
  if (game::PlayerMain* player = playerMain.Get()) {
    // With no respawn point, the player starts at the level root's own position.
    engine::Vector3 respawn = _playerRespawnTransform ? _playerRespawnTransform->position() : transform().position();
    player->Init(respawn);
  }
  Log::Info("LevelPrefab Init");
  if (!_camera) _camera = engine::Ref<engine::VirtualCamera>(GetComponentInChildren<engine::VirtualCamera>(true));
  if (gm && gm->cameraController()) gm->cameraController()->SetCamera(_camera.Get(), playerMain.Get());
  StartRoutine(CoRegisterWorld());
  Log::Info(fmt::format("InitLevelPrefab{}", currentGravity));
  // currentGravity is a positive amount pulling down: 9.81 becomes (0, -9.81, 0). The setting is
  // global, so the level initialised last decides it.
  engine::Physics::SetGravity({0, -currentGravity, 0});
  levelState_ = LevelState::Play;
}

// A level whose character template is missing is built with an empty object in
// its place; the default character stands in so that the level can still be played.
void LevelPrefab::FindOrBuildPlayer() {
  playerMain = engine::Ref<game::PlayerMain>(GetComponentInChildren<game::PlayerMain>(true));
  if (playerMain) return;
  const std::string& level = gameObject().name();
  Log::Error(fmt::format("level {}: no player character was built; using the default \"{}\"", level, kDefaultPlayer));
  engine::Vector3 at = _playerRespawnTransform ? _playerRespawnTransform->position() : transform().position();
  auto built = engine::Instantiate(scene(), kDefaultPlayer, &gameObject(), at);
  if (built.root) {
    built.root->SetName("Player");
    playerMain = engine::Ref<game::PlayerMain>(built.root->GetComponentInChildren<game::PlayerMain>(true));
    if (!playerMain) scene().DestroyImmediate(*built.root);
  }
  if (!playerMain) Log::Error(fmt::format("level {}: the default character \"{}\" has no player either", level, kDefaultPlayer));
}

// Runs one frame after Init and looks the GameManager up again, since it may be gone by then. The
// search covers the whole scene, so bodies and particles of other levels present are registered
// too.
engine::Routine LevelPrefab::CoRegisterWorld() {
  co_await engine::NextFrame();
  GameManager* gm = GameManager::instance();
  if (!gm) co_return;
  gm->SetWorldRigidbodiesAndParticles(scene().FindObjectsOfType<engine::Rigidbody>(),
                                      scene().FindObjectsOfType<engine::ParticleSystem>());
}

// The toilet counts only in a goal game with no ball found and a clear container present. With
// isGoalGame true and a ball in the level, it is moved to the root and switched off instead. A
// level without a toilet is left untouched.
void LevelPrefab::ChooseGoal() {
  ToiletGoal* toilet = GetComponentInChildren<ToiletGoal>(true);
  if (!toilet) return;
  BallGoal* ball = GetComponentInChildren<BallGoal>();
  GameManager* gm = GameManager::instance();
  bool goalGame = gm && gm->LevelManager() && gm->LevelManager()->isGoalGame;
  engine::Transform& root = transform();
  if (goalGame && !ball && gameClearFlagsParent) {
    // The toilet becomes the level's only goal: everything else placed as a
    // goal moves out of the clear container and no longer counts.
    engine::Transform& clear = gameClearFlagsParent->transform();
    // A copy is needed because SetParent changes the child list being walked. A toilet already in
    // the container moves out with the rest and is put back afterwards.
    std::vector<engine::Transform*> children(clear.children().begin(), clear.children().end());
    for (engine::Transform* child : children) child->SetParent(&root, true);
    toilet->transform().SetParent(&clear, true);
    toilet->gameObject().SetActive(true);
  } else {
    toilet->transform().SetParent(&root, true);
    toilet->gameObject().SetActive(false);
  }
  goalTransform = engine::Ref<engine::Transform>(toilet->transform());
}

// Undoes the activations of Init. The player is looked up first because its reference may not be
// filled before Init has run.
void LevelPrefab::Wait() {
  Deactivate(_camera);
  Deactivate(gameClearFlagsParent);
  Deactivate(gameoverFlagsParent);
  Deactivate(GimicsParent);
  playerMain = engine::Ref<game::PlayerMain>(GetComponentInChildren<game::PlayerMain>(true));
  Deactivate(playerMain);
  levelState_ = LevelState::Wait;
}

void LevelPrefab::StopBehaviors() {
  if (ToiletGoal* toilet = GetComponentInChildren<ToiletGoal>(true)) {
    // Exact types only: the toilet and its pull zone stop taking the player in.
    for (engine::Behaviour* b : toilet->GetComponentsInChildren<engine::Behaviour>(true)) {
      // Comparing typeid leaves classes derived from these two enabled, which a dynamic_cast would
      // not.
      if (typeid(*b) == typeid(ToiletGoal) || typeid(*b) == typeid(PullPlayerToTarget)) b->SetEnabled(false);
    }
  }
  levelState_ = LevelState::Stop;
}

// Fills only references that are still empty, so assigned ones win. A ball is preferred to a
// toilet as the goal, and the first object tagged Respawn is taken.
void LevelPrefab::SetMissingReference() {
  if (!goalTransform) {
    if (BallGoal* ball = GetComponentInChildren<BallGoal>(true)) {
      goalTransform = engine::Ref<engine::Transform>(ball->transform());
    } else if (ToiletGoal* toilet = GetComponentInChildren<ToiletGoal>(true)) {
      goalTransform = engine::Ref<engine::Transform>(toilet->transform());
    }
  }
  if (!_playerRespawnTransform) {
    for (engine::Transform* t : GetComponentsInChildren<engine::Transform>(true)) {
      if (t->gameObject().CompareTag("Respawn")) {
        _playerRespawnTransform = engine::Ref<engine::Transform>(t);
        break;
      }
    }
  }
  if (!stageSetter) stageSetter = engine::Ref<StageColliderSetter>(GetComponentInChildren<StageColliderSetter>(true));
  if (!_camera) _camera = engine::Ref<engine::VirtualCamera>(GetComponentInChildren<engine::VirtualCamera>(true));
  if (!playerMain) playerMain = engine::Ref<game::PlayerMain>(GetComponentInChildren<game::PlayerMain>(true));
}

// The player moves first, so flags and gimmicks see its state for this frame. While it is Dead,
// the stage colliders are unset again on each call.
void LevelPrefab::ManualUpdate() {
  if (!PlayingOrGameOver() || levelState_ != LevelState::Play || !PlayerActive()) return;
  playerMain->ManualUpdate();
  if (playerMain->playerState() == game::PlayerMain::PlayerState::Dead && stageSetter) stageSetter->UnSetColliders();
  if (gameClearFlagsParent) gameClearFlagsParent->ManualUpdate();
  if (gameoverFlagsParent) gameoverFlagsParent->ManualUpdate();
  if (GimicsParent) GimicsParent->ManualUpdate();
}

// The player gets its physics step in any game state, while reflectors and containers also need
// Playing or GameOver.
void LevelPrefab::ManualFixedUpdate() {
  if (levelState_ != LevelState::Play || !PlayerActive()) return;
  playerMain->ManualFixedUpdate();
  if (!PlayingOrGameOver()) return;
  for (auto& reflector : objectReflectors_) {
    if (auto* r = reflector.Get()) r->ManualFixedUpdate();
  }
  if (gameClearFlagsParent) gameClearFlagsParent->ManualFixedUpdate();
  if (gameoverFlagsParent) gameoverFlagsParent->ManualFixedUpdate();
  if (GimicsParent) GimicsParent->ManualFixedUpdate();
}

// Stricter than the other steps: GameOver is not enough, so reflectors lose their late step once
// the game is lost but keep their physics step.
void LevelPrefab::ManualLateUpdate() {
  if (CurrentGameState() != GameManager::GameState::Playing || levelState_ != LevelState::Play || !PlayerActive() ||
      objectReflectors_.empty()) {
    return;
  }
  for (auto& reflector : objectReflectors_) {
    if (auto* r = reflector.Get()) r->ManualLateUpdate();
  }
}

engine::Transform* LevelPrefab::playerRespawnTransform() const { return _playerRespawnTransform.Get(); }
StageColliderSetter* LevelPrefab::StageSetter() const { return stageSetter.Get(); }
PlayerMain* LevelPrefab::PlayerMain() const { return playerMain.Get(); }
engine::VirtualCamera* LevelPrefab::camera() const { return _camera.Get(); }
engine::Transform* LevelPrefab::GoalTransform() const { return goalTransform.Get(); }

// A set goalTransform is returned alone. Otherwise the list comes from the GameManager's flags,
// and is empty when there is no manager.
std::vector<engine::Transform*> LevelPrefab::OpenGoals() const {
  if (engine::Transform* goal = GoalTransform()) return {goal};
  std::vector<engine::Transform*> goals;
  GameManager* gm = GameManager::instance();
  if (!gm) return goals;
  // A level won by knocking out rivals or closing a door: the goal objects themselves.
  for (auto& flag : gm->goalFlags()) {
    // A flag that is gone or is not a component casts to null and is left out.
    if (auto* c = dynamic_cast<engine::Component*>(flag.Get())) goals.push_back(&c->transform());
  }
  return goals;
}

// Depth is ignored. From (0, 0, 0), a goal at (3, 4, 10) measures 5 and beats one at (6, 0, 0),
// which measures 6. On a tie the earlier goal stays.
engine::Transform* LevelPrefab::NearestOpenGoal(const engine::Vector3& from) const {
  engine::Transform* nearest = nullptr;
  float best = 0;
  for (engine::Transform* goal : OpenGoals()) {
    float d = glm::distance(engine::Vector2(goal->position()), engine::Vector2(from));
    if (!nearest || d < best) {
      nearest = goal;
      best = d;
    }
  }
  return nearest;
}

}  // namespace game
