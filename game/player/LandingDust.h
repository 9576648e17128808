#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// A puff of dust where the character meets the ground. Only the look: it
/// reads the landing sensors of the `PlayerMain` on its object (the ones the
/// character lands by, a ball's sphere too) and moves and emits its own emitter.
class LandingDust : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> dust;
  int puffs = 10;
  /// Seconds between two puffs, so a body resting on the ground doesn't smoke.
  float interval = 0.3f;
  REFLECT(dust, puffs, interval)

  void Update() override;

 private:
  double lastPuff_ = -1e9;
};

}  // namespace game
