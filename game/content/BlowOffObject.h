/*
 * Declares a blast target that records having been hit; DoFartBehavior does not check that record
 * itself, so callers ask isInteracted first.
 */
#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "game/content/FartInteractable.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace game {

/// A loose prop that rests until a fart blows it away.
class BlowOffObject : public engine::Behaviour, public FartInteractable {
 public:
  float addForce = 5;
  engine::Ref<engine::ParticleSystem> blowOffEffect;
  // When empty, the prop keeps the materials it has.
  std::shared_ptr<engine::Material> blowOffMaterial;
  REFLECT(addForce, blowOffEffect, blowOffMaterial)

  engine::Ref<engine::Rigidbody> rigidbody;

  void Start() override;
  void DoFartBehavior(engine::Vector3 interactivePosition) override;
  void SetParticle(engine::ParticleSystem* particle);
  bool isInteracted() const override { return _isInteracted; }
  // Null means no owner, so a detector that has an owner does not take this prop for part of it.
  engine::Transform* parentTransform() const override { return nullptr; }

 private:
  bool _isInteracted = false;
};

}  // namespace game
