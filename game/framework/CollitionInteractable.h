#pragma once
#include "engine/core/GameObject.h"

namespace game {

/// Something a particle of a ParticleCollisionDetector's emitter can touch.
class CollitionInteractable : public engine::Behaviour {
 public:
  bool isInteracted() const { return isInteracted_; }
  virtual void Interact() = 0;

 protected:
  bool isInteracted_ = false;
};

}  // namespace game
