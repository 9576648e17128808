#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class LandDetector;

/// A puff of dust where a foot or the hips meet the ground. Only the look:
/// it reads the landing sensors and moves and emits its own emitter.
class LandingDust : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> dust;
  std::vector<engine::Ref<LandDetector>> detectors;
  int puffs = 10;
  /// Seconds between two puffs, so a body resting on the ground doesn't smoke.
  float interval = 0.3f;
  REFLECT(dust, detectors, puffs, interval)

  void Update() override;

 private:
  double lastPuff_ = -1e9;
};

}  // namespace game
