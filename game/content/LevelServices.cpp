/*
 * Gives level objects one place to ask about the running game, and adds helpers for bones and
 * knock-out targets. Each query tries its override first, then the GameManager instance, and ends
 * in a fallback value or does nothing when there is no game. Level objects can therefore call
 * these without testing for a manager themselves. The helpers in levelobjects build on this, as
 * FindDieBehavior does when it asks for the current player.
 */
#include "game/content/LevelServices.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/AnimationSetter.h"
#include "game/framework/LevelManager.h"
#include "game/framework/UIHandler.h"
#include "game/player/DieBehavior.h"
#include "game/player/PlayerMain.h"
#include "game/sound/SoundServices.h"

namespace game {

// The overrides are static and shared by all level objects, so one that is left set keeps
// answering until it is cleared here. A new override has to be added to this list too.
void LevelServices::Clear() {
  gameState = nullptr;
  player = nullptr;
  fixedTimeStepDivisor = nullptr;
  slowDownPhysics = nullptr;
  comboText = nullptr;
  soundManager = nullptr;
  seVersion = nullptr;
  levelTable = nullptr;
  inputType = nullptr;
}

GameManager::GameState LevelServices::GameState() {
  if (gameState) return gameState();
  GameManager* gm = GameManager::instance();
  // With no game the answer is ChangeLevel, which makes IsPlaying() false, so objects that wait
  // for play stay idle.
  return gm ? gm->gameState() : GameManager::GameState::ChangeLevel;
}

PlayerMain* LevelServices::Player() {
  if (player) return player();
  GameManager* gm = GameManager::instance();
  return gm ? gm->playerMain.Get() : nullptr;
}

int LevelServices::FixedTimeStepDivisor() {
  if (fixedTimeStepDivisor) return fixedTimeStepDivisor();
  GameManager* gm = GameManager::instance();
  // The fallback also covers a game manager that has no level manager yet.
  return gm && gm->LevelManager() ? gm->LevelManager()->fixedTimeStepDivisor() : 120;
}

void LevelServices::SlowDownPhysics() {
  if (slowDownPhysics) return slowDownPhysics();
  if (GameManager* gm = GameManager::instance()) gm->SlowDownPhysics();
}

void LevelServices::ShowComboText() {
  if (comboText) return comboText();
  GameManager* gm = GameManager::instance();
  if (UIHandler* ui = gm ? gm->uiHandler() : nullptr) ui->SetComboText();
}

Vexlo::SoundManager* LevelServices::SoundManager() {
  if (soundManager) return soundManager();
  GameManager* gm = GameManager::instance();
  return gm ? gm->SoundManager() : nullptr;
}

int LevelServices::SeVersion() {
  if (seVersion) return seVersion();
  GameManager* gm = GameManager::instance();
  // Without a game the version comes from the sound services instead of a fixed number.
  return gm ? gm->AbTests().SeVersion : Vexlo::HyperCasual::SoundServices::CurrentSeVersion();
}

std::string LevelServices::LevelTable() {
  if (levelTable) return levelTable();
  GameManager* gm = GameManager::instance();
  return gm ? gm->AbTests().LevelTable : std::string();
}

InputProvider::InputType LevelServices::InputType() {
  if (inputType) return inputType();
  GameManager* gm = GameManager::instance();
  InputProvider* input = gm ? gm->inputProvider() : nullptr;
  // A missing manager and a missing input provider both end in NoInput.
  return input ? input->inputType() : InputProvider::InputType::NoInput;
}

void LevelServices::SetAnimation(engine::Animator* animator, const std::string& name) {
  if (!animator) return;
  GameManager* gm = GameManager::instance();
  if (AnimationSetter* setter = gm ? gm->animationSetter() : nullptr) setter->SetAnimation(*animator, name);
}

namespace levelobjects {

engine::Vector3 NormalizedOrZero(const engine::Vector3& v) {
  float length = glm::length(v);
  // The threshold avoids dividing by zero or by a tiny length. (0, 3, 4) has length 5 and gives
  // (0, 0.6, 0.8), while two coinciding points give zero, which callers must expect.
  return length > 1e-5f ? v / length : engine::Vector3(0.0f);
}

engine::Rigidbody* BoneRigidbody(engine::Animator* animator, engine::HumanBodyBones bone,
                                 const engine::GameObject& character) {
  engine::Transform* t = animator ? animator->GetBoneTransform(bone) : nullptr;
  if (!t) return nullptr;
  // The bone's own body wins; the search by name is only the second choice.
  if (auto* body = t->gameObject().GetComponent<engine::Rigidbody>()) return body;
  for (engine::Rigidbody* body : character.GetComponentsInChildren<engine::Rigidbody>(true)) {
    // The first body with the bone's name is returned, so names should be unique within a
    // character.
    if (body->gameObject().name() == t->gameObject().name()) return body;
  }
  return nullptr;
}

bool IsPlayerUpperBody(const PlayerMain& player, const engine::Rigidbody* body) {
  if (!body) return false;
  for (auto& upper : player.UpperRigidbodies()) {
    if (upper.Get() == body) return true;
  }
  return false;
}

DieBehavior* FindDieBehavior(engine::GameObject& other) {
  if (other.CompareTag("Player")) {
    PlayerMain* player = LevelServices::Player();
    // For an upper body the player itself is returned, whichever part was touched.
    if (player && IsPlayerUpperBody(*player, other.GetComponent<engine::Rigidbody>())) return player;
    // Other player parts answer only with a component on that very object. Parents are not
    // searched here, or a touched leg could lead up to the player.
    return other.GetComponent<DieBehavior>();
  }
  return other.GetComponentInParent<DieBehavior>(true);
}

}  // namespace levelobjects

}  // namespace game
