/*
 * Declares the player character and the state that its frame update and physics update share.
 * Parameters, control scheme, sounds and item detectors come in through SetParameters, while the
 * scene parts are public reflected fields. Outside code may drive the state through
 * ForceStopFarting, ClearBehavior or ForceChangeState, and schemes read the bodies through
 * UpperRigidbodies.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/player/DieBehavior.h"
#include "game/player/PlayerParameter.h"

namespace engine {
class Rigidbody;
class ActiveRagdoll;
class Animator;
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace engine
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

class LandDetector;
class ItemDetector;
class WallContacts;
using Vexlo::HyperCasual::SoundPlayer;
class PlayerControlBase;
class InputProvider;

/// The player character: its state machine, the timing of each fart (a push,
/// then a pause), the fart cloud and sounds, fever, knock-out and clear.
class PlayerMain : public engine::Behaviour, public DieBehavior {
 public:
  // Init starts in Wait. A fart goes from Wait or Idle to Farting, then EndFarting for the pause,
  // then Idle. Dead and Clear stop the fart logic.
  enum class PlayerState { Wait = 0, Idle = 1, Farting = 2, EndFarting = 3, Dead = 4, Clear = 5 };
  static constexpr const char* outlineShaderName = "Toon";

  // The order matters: HeadTurn uses entry 2 as the head and entry 1 as the part below it. Entries
  // may be null, so check each one before use.
  std::vector<engine::Ref<engine::Rigidbody>> _upperRigidbodies;
  engine::Ref<engine::Rigidbody> spineRigidbody;
  engine::Ref<engine::ActiveRagdoll> _activeRagdoll;
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<LandDetector>> _landDetectors;
  std::vector<engine::Ref<engine::Rigidbody>> hands;
  std::vector<engine::Ref<engine::Rigidbody>> feet;
  engine::Ref<engine::ParticleSystem> fartParticle;
  // Changes while fever runs; black outside fever marks the outlines as restored.
  engine::Color feverOutlineColor{0, 0, 0, 1};
  float changeOutlineColorSpeed = 2;
  // The level at which one colour channel hands over to the next.
  float changeOutlineColorLimit = 0.9f;
  float outlineWidth = 2;
  float assistRoteRadius = 1;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> _meshRenderers;
  REFLECT(_upperRigidbodies, spineRigidbody, _activeRagdoll, animator, _landDetectors, hands, feet, fartParticle,
          feverOutlineColor, changeOutlineColorSpeed, changeOutlineColorLimit, outlineWidth, assistRoteRadius,
          _meshRenderers)

  void Init(engine::Vector3 respawnPosition);
  void ManualUpdate();
  void ManualFixedUpdate();
  void Fart();
  // Ends the push and its pause at once, leaving the state at Idle.
  void ForceStopFarting();
  void EndFartBehavior();
  void AfterFartBehavior();
  void SetParameters(const PlayerParameter& playerParameter, const PlayerParameter& feverParameter,
                     SoundPlayer* soundPlayer, SoundPlayer* feverPlayer, std::vector<ItemDetector*> itemDetectors,
                     engine::ParticleSystem* fart, PlayerControlBase* playerControl);
  // Copies the values, so later changes to the argument have no effect here until this is called
  // again.
  void SetNormalParameters(const PlayerParameter& playerParameter);
  void Die(engine::Vector3 blowDirection, float blowForce, engine::Color blowColor,
           engine::ParticleSystem* blowParticle) override;
  void ClearBehavior();
  void StopAll();
  // Sets the state alone: the fart counter, cloud and sounds stay as they are.
  void ForceChangeState(PlayerState state) { playerState_ = state; }
  /// `force` without the part that would only press the character into a
  /// wall one of its parts touches: held there by friction, it would stay
  /// however long the fart pushed.
  engine::Vector3 AlongWalls(engine::Vector3 force) const;

  bool isDead() const override { return playerState_ == PlayerState::Dead; }
  PlayerState playerState() const { return playerState_; }
  const std::vector<engine::Ref<engine::Rigidbody>>& UpperRigidbodies() const { return _upperRigidbodies; }
  // Null until normal parameters have been set.
  PlayerParameter* NormalParameters() const { return normalParameters_.get(); }
  PlayerParameter* FeverParameters() const { return feverParameters_.get(); }
  PlayerParameter* TargetParameters() const { return targetParameters_; }
  engine::ActiveRagdoll* ActiveRagdoll() const;
  engine::Animator* Animator() const;
  const std::vector<engine::Ref<engine::Rigidbody>>& allRigidbodies() const { return allRigidbodies_; }
  PlayerControlBase* playerControl() const;
  float fartCounter() const { return fartCounter_; }
  const std::vector<int>& playingChannels() const { return playingChannels_; }

 private:
  // Fever is known by pointer identity, not by a flag, so equal values in both sets don't matter.
  // The first test keeps two null pointers from counting as fever.
  bool InFever() const { return targetParameters_ && targetParameters_ == feverParameters_.get(); }
  void EmitterOn();
  void EmitterOff();
  void StopPlayingSounds(bool clear);
  int SeVersion() const;
  void FeverCheck(bool& stop);
  void UpdateOutlineColor();
  void LandingCheck();
  void HeadTurn();

  std::shared_ptr<PlayerParameter> normalParameters_;
  std::shared_ptr<PlayerParameter> feverParameters_;
  // Doesn't own what it points at: one of the two sets above, or null before SetParameters.
  PlayerParameter* targetParameters_ = nullptr;
  std::vector<engine::Ref<ItemDetector>> itemDetectors_;
  engine::Ref<SoundPlayer> normalSoundPlayer_, feverSoundPlayer_;
  engine::Ref<PlayerControlBase> playerControl_;
  engine::Ref<InputProvider> inputProvider_;
  std::vector<engine::Ref<engine::Rigidbody>> allRigidbodies_;
  PlayerState playerState_ = PlayerState::Wait;
  // Seconds since the current fart began. It runs on through the pause and is reset when a fart
  // starts.
  float fartCounter_ = 0;
  /// A sensor touched the ground while the pause after a fart ran.
  bool landedInPause_ = false;
  // The particle limit Init found, which EmitterOn puts back.
  int defaultFartMaxParticles_ = 0;
  // Channels returned by the last Play call, kept so their sounds can be stopped.
  std::vector<int> playingChannels_;
  // Filled by Init with one entry for each body in allRigidbodies_.
  std::vector<engine::Ref<WallContacts>> wallContacts_;
};

}  // namespace game
