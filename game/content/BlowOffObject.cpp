/*
 * Holds a prop kinematic until a blast, then hands it to the physics with an impulse away from the
 * source, a spin, an effect and, if one is set, another material.
 */
#include "game/content/BlowOffObject.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(BlowOffObject)

void BlowOffObject::Start() {
  rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* body = rigidbody.Get()) body->isKinematic = true;
}

void BlowOffObject::DoFartBehavior(engine::Vector3 interactivePosition) {
  engine::Tween::KillTweens(transform());
  // Looked up again in case the blast comes before Start has run.
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  engine::Vector3 d = levelobjects::NormalizedOrZero(transform().position() - interactivePosition);
  // With the default of 5 the lift is 25 / 3, about 8.3, against at most 5 sideways. It grows with
  // the square: 10 gives 33.3.
  const float f = addForce;
  if (auto* body = rigidbody.Get()) {
    // Has to come before the impulses, as a kinematic body ignores forces.
    body->isKinematic = false;
    // The lift does not depend on where the blast came from, so every prop jumps.
    body->AddForce({d.x * f, f * f / 3.0f, d.z * f}, engine::ForceMode::Impulse);
    body->AddTorque(transform().forward() * f, engine::ForceMode::Impulse);
  }
  if (auto* effect = blowOffEffect.Get()) {
    effect->gameObject().SetActive(true);
    effect->Play();
  }
  if (blowOffMaterial) {
    for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>()) r->SetSharedMaterial(blowOffMaterial);
  }
  _isInteracted = true;
}

void BlowOffObject::SetParticle(engine::ParticleSystem* particle) { blowOffEffect = particle; }

}  // namespace game
