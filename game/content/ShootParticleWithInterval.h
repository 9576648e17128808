#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// A nozzle that cycles: silent, a warning effect, then its emitters fire.
/// The emitters keep running; their particle limit switches them.
class ShootParticleWithInterval : public engine::Behaviour, public IManualUpdate, public IManualStart {
 public:
  engine::Ref<engine::ParticleSystem> preShootParticle;
  float startDelay = 0;
  float shootDuration = 2;
  float waitingShootDuration = 1;
  float preShootDuration = 0.5f;
  REFLECT(preShootParticle, startDelay, shootDuration, waitingShootDuration, preShootDuration)

  // Run-time state.
  std::vector<engine::Ref<engine::ParticleSystem>> _particles;
  std::vector<int> defaultMaxParticle;
  float counter = 0;
  bool isStart = false;

  void ManualStart() override;
  void ManualUpdate() override;
  bool isFiring() const { return firing_; }

 private:
  void SetFiring(bool on);
  bool firing_ = false;
};

}  // namespace game
