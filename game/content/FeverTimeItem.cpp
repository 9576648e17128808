/*
 * Runs a pick-up that stays active only if its object bears the requested name. Init gathers the
 * mesh renderers that ManualUpdate colours while it spins the item, so it has to run before any
 * outline changes. DoGetItemBehavior plays the effect and, once it finds parameters for the active
 * version, hides the item.
 */
#include "game/content/FeverTimeItem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/sound/SoundPlayer.h"

namespace game {

REGISTER_COMPONENT(FeverTimeItem)

void FeverTimeItem::Init(bool isSet, const std::optional<std::string>& targetBurger) {
  if (!targetBurger || !isSet || *targetBurger != gameObject().name()) {
    gameObject().SetActive(false);
    return;
  }
  _meshRenderers.clear();
  for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>()) _meshRenderers.emplace_back(r);
  _soundPlayer = GetComponentInChildren<Vexlo::HyperCasual::SoundPlayer>(true);
}

void FeverTimeItem::DoGetItemBehavior() {
  if (auto* c = _collider.Get()) c->SetEnabled(false);
  if (auto* effect = getEffect.Get()) effect->Play();
  if (auto* item = itemTransform.Get()) item->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  activeGetHamburgerParameters.reset();
  // The first entry with the active version wins, so order matters among duplicates.
  for (const auto& p : getHamburgerParameters) {
    if (p.version == kActiveVersion) {
      activeGetHamburgerParameters = p;
      break;
    }
  }
  if (!activeGetHamburgerParameters) {
    engine::Log::Error("GetHamburgerParameters is null");
    return;
  }
  if (auto* effect = getEffect.Get()) {
    // The effect is already playing from above; clearing it makes it start again from nothing.
    effect->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    effect->Play();
  }
  if (auto* item = itemTransform.Get()) item->gameObject().SetActive(false);
  if (auto* sparkle = sparkleEffect.Get()) sparkle->gameObject().SetActive(false);
}

// Fades red into green, green into blue and blue into red. With a limit of 1 and d 0.25, black
// reaches (1, 0, 0) in four steps, then passes (0.75, 0.25, 0) on its way to (0, 1, 0).
void FeverTimeItem::AdvanceOutlineColor(float d) {
  const float limit = changeOutlineColorLimit;
  engine::Color& c = outLineColor;
  if (c.g <= 0 && c.r < limit) {
    c.r += d;
    if (c.b > 0) c.b -= d;
  } else if (c.g < limit && c.b <= 0) {
    c.r -= d;
    c.g += d;
  } else if (c.b < limit) {
    c.g -= d;
    c.b += d;
  } else {
    c = engine::Color{0, 0, 0, 1};
  }
}

void FeverTimeItem::ManualUpdate() {
  if (auto* item = itemTransform.Get()) {
    // Composed rather than added to read-back Euler angles, which fold past 90°.
    item->SetLocalRotation(item->localRotation() * engine::Math::Euler(rotateSpeed * engine::Time::deltaTime()));
  }
  float d = engine::Time::deltaTime() * changeOutlineColorSpeed;
  for (auto& ref : _meshRenderers) {
    engine::MeshRenderer* r = ref.Get();
    if (!r) continue;
    // Moves on once per live renderer, so successive meshes differ by one step.
    AdvanceOutlineColor(d);
    r->material().SetColor("_OutlineColor", outLineColor);
  }
}

}  // namespace game
