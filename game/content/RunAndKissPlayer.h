#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Rigidbody;
}
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

class FartDieBehavior;

/// Waits for the player, runs at it, and on contact knocks the victim out
/// with a kiss and holds the victim's head to its own. Touching the player
/// loses the level.
class RunAndKissPlayer : public engine::Behaviour,
                         public GameOverFlag,
                         public IManualUpdate,
                         public IManualFixedUpdate,
                         public IManualStart {
 public:
  std::string kissAnimationName = "Kiss";
  float runSpeed = 5;
  bool isWaitPlayer = false;
  float startRunDistance = -1;
  /// The smack of the kiss.
  engine::Ref<Vexlo::HyperCasual::SoundPlayer> kissSound;
  REFLECT(kissAnimationName, runSpeed, isWaitPlayer, startRunDistance, kissSound)

  // Run-time state.
  engine::Ref<engine::Rigidbody> headRigid;
  engine::Ref<FartDieBehavior> _fartDieBehavior;
  bool isHitPlayer = false;
  engine::Ref<engine::Transform> targetHeadTransform;

  void ManualStart() override;
  void ManualUpdate() override;
  void ManualFixedUpdate() override;
  bool isFailed() const override { return isHitPlayer; }
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool IsDead() const;
};

namespace levelobjects {
/// The shared wait of runners: true while `isWaitPlayer` still holds them
/// (the player is farther than `startRunDistance` when that is above 0, or
/// has not started yet); clears `isWaitPlayer` for good once they may go.
bool HoldWhileWaiting(bool& isWaitPlayer, float startRunDistance, const engine::Vector3& self);
}  // namespace levelobjects

}  // namespace game
