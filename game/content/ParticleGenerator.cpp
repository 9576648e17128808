/*
 * At level start, copies a particle template under a parent and passes the copy's ParticleSystem
 * to the behaviours that are wired up or found. Name, active state and pose are set before the
 * hand-over, so the receivers get an effect that is already placed.
 */
#include "game/content/ParticleGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "game/content/BlowOffObject.h"
#include "game/content/FartDieBehavior.h"

namespace game {

REGISTER_COMPONENT(ParticleGenerator)

void ParticleGenerator::ManualStart() {
  auto tmpl = particleSystem.empty() ? nullptr : particleSystem.Get();
  if (!tmpl) {
    engine::Log::Error("Particle System is not assigned!");
    return;
  }
  // Without a particleParent the effect hangs under this object itself.
  engine::GameObject* parent = particleParent ? &particleParent->gameObject() : &gameObject();
  auto made = engine::Instantiate(scene(), *tmpl, parent);
  engine::GameObject* copy = made.root;
  if (!copy) return;
  // Named like the template, which is how a knock-out behaviour knows its sick effect.
  if (const engine::Json* name = engine::json::Find(tmpl->root(), "name"); name && engine::json::IsString(*name)) {
    copy->SetName(engine::json::String(*name));
  }
  if (isDisableOnStart) copy->SetActive(false);
  // The pose is local, so it is measured from the parent chosen above, not from the world origin.
  copy->transform().SetLocalPosition(particleLocalPosition);
  copy->transform().SetLocalEulerAngles(particleLocalRotation);
  copy->transform().SetLocalScale(particleLocalScale);
  created_ = copy;
  auto* effect = copy->GetComponent<engine::ParticleSystem>();
  // A wired reference wins; the search on this object is a fallback, and its result stays in the
  // field.
  if (!_fartDieBehavior) _fartDieBehavior = GetComponent<FartDieBehavior>();
  if (auto* die = _fartDieBehavior.Get()) die->SetInfo(effect);
  if (auto* prop = _blowOffObject.Get()) prop->SetParticle(effect);
}

}  // namespace game
