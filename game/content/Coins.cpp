/*
 * Pays out a level's coins: Reset pairs randomly drawn rivals with inactive coins,
 * ManualFixedUpdate launches a coin once its rival is dead, and CoinCollisionDetector lets the
 * player collect it. The lists targets and coinRigidbodies run in parallel, so they must grow and
 * shrink together. A kinematic body marks a collected coin. When the level is won, coins that are
 * just coming out are collected without a touch.
 */
#include "game/content/Coins.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/UIHandler.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(CoinGenerator)
REGISTER_COMPONENT(CoinCollisionDetector)

namespace {
// Looks up the value in the current level's entry at the moment of collecting; 0 when a manager or
// the game states are absent.
int CurrentCoinValue() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->outGameStates() || !gm->LevelManager()) return 0;
  return gm->outGameStates()->currentLevelAndCoin(gm->LevelManager()->normalizedLevelIndex()).value;
}
}  // namespace

void CoinGenerator::Reset() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->LevelManager() || !gm->LevelManager()->isStrentghenFart()) return;
  targets.clear();
  coinRigidbodies.clear();
  fresh_.clear();
  LevelPrefab* level = gm->LevelManager()->currentLevel();
  if (!level) return;
  // Only the rivals a fart knocks out carry coins (the player's own knock-out
  // behaviour, when it has one, does not).
  std::vector<FartDieBehavior*> candidates;
  PlayerMain* player = gm->playerMain.Get();
  for (FartDieBehavior* d : level->GetComponentsInChildren<FartDieBehavior>()) {
    if (!player || !d->transform().IsChildOf(player->transform())) candidates.push_back(d);
  }
  if (candidates.empty()) return;
  // The loop also ends when the rivals run out: a count of 5 with 3 rivals makes 3 coins.
  int count = gm->outGameStates() ? gm->outGameStates()->currentLevelAndCoin(gm->LevelManager()->normalizedLevelIndex()).count : 0;
  for (int i = 0; i < count && !candidates.empty(); ++i) {
    // The draw leaves out the last candidate unless it is the only one.
    int upper = static_cast<int>(candidates.size()) - 1;
    // With 4 candidates upper is 3 and the draw gives 0, 1 or 2.
    int index = upper > 0 ? engine::Random::Range(0, upper) : 0;
    auto coin = engine::Instantiate(scene(), coinPrefab.path, &level->gameObject());
    engine::Rigidbody* body = coin.root ? coin.root->GetComponentInChildren<engine::Rigidbody>(true) : nullptr;
    AddPair(candidates[static_cast<std::size_t>(index)], body);
    if (coin.root) coin.root->SetActive(false);
    // A drawn rival leaves the pool, so none carries two coins.
    candidates.erase(candidates.begin() + index);
  }
  engine::Log::Info("CoinGenerator Reset");
}

// A null coin is added too, so that index i means the same pair in both lists.
void CoinGenerator::AddPair(FartDieBehavior* target, engine::Rigidbody* coin) {
  targets.emplace_back(target);
  coinRigidbodies.emplace_back(coin);
}

void CoinGenerator::ManualFixedUpdate() {
  bool won = LevelServices::GameState() == GameManager::GameState::Complete;
  // Complete is let through as well, so a rival whose knock-out wins the level still yields its
  // coin.
  if (!LevelServices::IsPlaying() && !won) return;
  long long frame = engine::Time::frameCount();
  // Keeps the coins launched in this frame or the one before: at frame 100, those of 99 and 100.
  // On a win these are collected at once, while older ones still need a touch.
  std::erase_if(fresh_, [&](const Shown& shown) { return shown.frame < frame - 1; });
  if (won) {
    for (const Shown& shown : fresh_) {
      if (CoinCollisionDetector* coin = shown.coin.Get()) coin->Collect();
    }
    fresh_.clear();
  }
  // The index moves on only past a pair that stays; after an erase the next pair has slid into the
  // same place.
  for (std::size_t i = 0; i < targets.size();) {
    FartDieBehavior* target = targets[i].Get();
    engine::Rigidbody* coin = i < coinRigidbodies.size() ? coinRigidbodies[i].Get() : nullptr;
    if (!target || target->myState() != FartDieBehavior::CharacterState::Dead) {
      ++i;
      continue;
    }
    if (coin) {
      coin->gameObject().SetActive(true);
      // At the body: a rival's root stays where the level placed it while its ragdoll flies.
      engine::Rigidbody* body = target->_addForceRigidbody.Get();
      engine::Vector3 at = body ? body->position() : target->transform().position();
      coin->SetPosition(at + adjustPosition);
      coin->AddForce(coinAddForce, engine::ForceMode::Impulse);
      coin->AddTorque(coinAddTorque, engine::ForceMode::Impulse);
      auto* detector = coin->gameObject().GetComponentInParent<CoinCollisionDetector>();
      if (detector && won) {
        detector->Collect();
      } else if (detector) {
        fresh_.push_back({detector, frame});
      }
    }
    // Removed even when it had no coin, so a dead rival is handled once.
    targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < coinRigidbodies.size()) coinRigidbodies.erase(coinRigidbodies.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CoinCollisionDetector::OnEnable() { StartRoutine(CoEnableAfterSlowMotion()); }

engine::Routine CoinCollisionDetector::CoEnableAfterSlowMotion() {
  // Off until the slow motion ends, so the coin cannot be picked up by touch while it springs out.
  if (coinCollider) coinCollider->SetEnabled(false);
  co_await engine::WaitWhile([] {
    GameManager* gm = GameManager::instance();
    return gm && gm->isSlowingDownPhysics();
  });
  if (coinCollider) coinCollider->SetEnabled(true);
  engine::Log::Info("CoinCollider Set");
  // A speed of zero or less means no homing: the coin moves by physics alone until it is
  // collected.
  if (homingSpeed <= 0) co_return;
  co_await engine::WaitSeconds(homingDelay);
  // Until the player's touch takes it (the body turns kinematic): steer at the chest.
  while (myRigidbody && !myRigidbody->isKinematic) {
    PlayerMain* player = LevelServices::Player();
    if (player && player->spineRigidbody) {
      engine::Vector3 to = player->spineRigidbody->position() - myRigidbody->position();
      float distance = glm::length(to);
      // Keeps the division below away from a length of zero.
      if (distance > 1e-3f) {
        // The share of the way to the homing velocity covered in this frame: 0.1 at 60 frames a
        // second. The clamp stops frames longer than 1/6 second from overshooting.
        float turn = engine::Mathf::Clamp01(engine::Time::deltaTime() * 6.0f);
        myRigidbody->SetVelocity(glm::mix(myRigidbody->velocity(), to / distance * homingSpeed, turn));
      }
    }
    co_await engine::NextFrame();
  }
}

void CoinCollisionDetector::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
  Collect();
}

void CoinCollisionDetector::Collect() {
  if (!myRigidbody || myRigidbody->isKinematic) return;
  // Set before the money is added: a second call returns above without paying again, and the
  // homing loop ends.
  myRigidbody->isKinematic = true;
  GameManager* gm = GameManager::instance();
  if (gm && gm->uiHandler()) gm->uiHandler()->AddMoney(CurrentCoinValue());
  if (getPaticle) getPaticle->gameObject().SetActive(true);
  if (coinCollider) coinCollider->gameObject().SetActive(false);
}

}  // namespace game
