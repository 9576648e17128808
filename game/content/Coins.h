#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"

namespace engine {
class Rigidbody;
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

class FartDieBehavior;
class CoinCollisionDetector;

/// Hides one coin with some of the level's rivals and throws it out when
/// the rival is knocked out. The knock-out that wins the level ends play
/// before anyone could reach its coin, so that coin is paid as it shows.
class CoinGenerator : public engine::Behaviour {
 public:
  engine::TemplateRef coinPrefab;
  engine::Vector3 adjustPosition{0, 0.5f, 0};
  engine::Vector3 coinAddForce{0, 5, 0};
  engine::Vector3 coinAddTorque{0, 0, 2};
  REFLECT(coinPrefab, adjustPosition, coinAddForce, coinAddTorque)

  void Reset();
  void ManualFixedUpdate();
  /// Hides `coin` with `target` until the target is knocked out.
  void AddPair(FartDieBehavior* target, engine::Rigidbody* coin);
  std::size_t pairCount() const { return targets.size(); }

 private:
  struct Shown {
    engine::Ref<CoinCollisionDetector> coin;
    long long frame;
  };

  std::vector<engine::Ref<FartDieBehavior>> targets;
  std::vector<engine::Ref<engine::Rigidbody>> coinRigidbodies;
  /// Coins shown in this frame or the last: the knock-out that wins the level
  /// shows its coin in a physics step before the frame's judgement ends play.
  std::vector<Shown> fresh_;
};

/// On each coin: collectable once slow motion is over; the player's touch pays its value.
/// With a `homingSpeed` the coin, once collectable and `homingDelay` seconds
/// into its toss, flies at the player's chest, so the coins of the rivals a
/// player knocks out come to the player instead of dropping out of reach.
class CoinCollisionDetector : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> myRigidbody;
  engine::Ref<engine::Collider> coinCollider;
  engine::Ref<engine::ParticleSystem> getPaticle;
  float homingSpeed = 0;  // units per second; 0: the coin only falls
  float homingDelay = 0.3f;
  REFLECT(myRigidbody, coinCollider, getPaticle, homingSpeed, homingDelay)

  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  /// Pays the coin's value once: the player's touch, or the knock-out that wins the level.
  void Collect();

 private:
  engine::Routine CoEnableAfterSlowMotion();
};

}  // namespace game
