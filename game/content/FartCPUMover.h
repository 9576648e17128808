#pragma once
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"
#include "game/player/PlayerParameter.h"

namespace engine {
class ActiveRagdoll;
class Animator;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

class FartDieBehavior;

/// A rival farter: after its start delay it farts in a fixed rhythm and aims
/// every push from its head at its target (by default the player's spine),
/// until its knock-out behaviour reports it down.
class FartCPUMover : public engine::Behaviour, public IManualStart, public IManualUpdate, public IManualFixedUpdate {
 public:
  enum class CPUState { Wait = 0, Idle = 1, Farting = 2, EndFarting = 3, Dead = 4 };

  engine::Ref<engine::Transform> followTarget;
  std::vector<engine::Ref<engine::Rigidbody>> _upperRigidbodies;
  engine::Ref<engine::ParticleSystem> fartParticle;
  engine::Ref<FartDieBehavior> _fartDieBehavior;
  engine::Ref<Vexlo::HyperCasual::SoundPlayer> normalSoundPlayer;
  engine::Ref<engine::Animator> animator;
  float startDelayDuration = 0;
  REFLECT(followTarget, _upperRigidbodies, fartParticle, _fartDieBehavior, normalSoundPlayer, animator,
          startDelayDuration)

  // Run-time state.
  PlayerParameter normalParameterScriptable;
  std::vector<engine::Ref<engine::Rigidbody>> allRigidbodies;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> _meshRenderers;
  float fartCounter = 0;
  float startDelayCounter = 0;
  int defaultFartMaxParticles = 0;
  /// Absent until the first fart sound.
  std::optional<std::vector<int>> playingChannels;
  engine::Vector3 headRotateDirection{0, 0, 0};

  static constexpr const char* kParameters60 = "PlayerParameters/60CPU";
  static constexpr const char* kParametersOther = "PlayerParameters/22";

  void ManualStart() override;
  void ManualUpdate() override;
  void ManualFixedUpdate() override;
  /// The physics-step fart logic.
  void Fart();

  CPUState myState() const { return myState_; }
  /// Whether the pushes are accelerations (60 steps a second) rather than impulses.
  bool pushesAsAcceleration() const { return pushAsAcceleration_; }

 private:
  void EmitterOn();
  void EmitterOff();
  void HeadTurn();

  CPUState myState_ = CPUState::Wait;
  bool pushAsAcceleration_ = false;
  engine::Ref<engine::ActiveRagdoll> ragdoll_;
};

}  // namespace game
