#pragma once
#include "engine/core/GameObject.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace game {

/// Calls Interact on what its own emitter's particles hit.
class ParticleCollisionDetector : public engine::Behaviour, public IManualStart {
 public:
  void ManualStart() override;
  void OnParticleCollision(engine::GameObject& other) override;

 private:
  engine::Ref<engine::ParticleSystem> particleSystem_;
};

}  // namespace game
