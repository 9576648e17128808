#pragma once
#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// Something that can be knocked out: the player and the bystanders.
class DieBehavior {
 public:
  virtual ~DieBehavior() = default;
  virtual bool isDead() const = 0;
  /// `blowParticle` may be null.
  virtual void Die(engine::Vector3 blowDirection, float blowForce, engine::Color blowColor,
                   engine::ParticleSystem* blowParticle) = 0;
};

}  // namespace game
