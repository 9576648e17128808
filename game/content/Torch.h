#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "game/content/FartInteractable.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// A flame that flares toward a target when fanned, as often as no flare is running.
class Torch : public engine::Behaviour, public FartInteractable {
 public:
  engine::Ref<engine::ParticleSystem> fire;
  engine::Ref<engine::Transform> fireTargetTransform;
  engine::Vector3 ScaleAmount{1, 1, 1};
  float ScaleTime = 0.2f;
  float FireTime = 1;
  REFLECT(fire, fireTargetTransform, ScaleAmount, ScaleTime, FireTime)

  engine::Sequence sequence;

  void DoFartBehavior(engine::Vector3 interactivePosition) override;
  bool isInteracted() const override { return false; }
  engine::Transform* parentTransform() const override { return nullptr; }
  bool isFlaring() const { return sequence.IsActive(); }
};

}  // namespace game
