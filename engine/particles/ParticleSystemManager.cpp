/*
 * Drives the emitters each frame and connects them to physics and rendering. OnUpdate steps the
 * active emitters and delivers each one's collision messages before going on to the next; while
 * stepping, emitters call back into Cast to test their particles' paths. OnLateUpdate then turns
 * the live particles into billboards for the draw list. The engine's other systems are looked up
 * on first use and remembered.
 */
#include "engine/particles/ParticleSystemManager.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ParticleSystemManager::ParticleSystemManager() = default;

// Clears the shared cache only if it points here, so Current cannot return a destroyed manager.
ParticleSystemManager::~ParticleSystemManager() {
  if (current_ == this) {
    current_ = nullptr;
    currentEngine_ = nullptr;
  }
}

ParticleSystemManager* ParticleSystemManager::Current() {
  Engine* running = Engine::TryInstance();
  if (!running) return nullptr;
  // The cached manager counts only for the engine it was found in. A failed search is not
  // remembered, so a manager installed later is still found.
  if (running == currentEngine_ && current_) return current_;
  ParticleSystemManager* found = running->GetSystem<ParticleSystemManager>();
  if (found) {
    current_ = found;
    currentEngine_ = running;
  }
  return found;
}

PhysicsSystem* ParticleSystemManager::physics() const {
  if (!physics_) {
    if (Engine* running = Engine::TryInstance()) physics_ = running->GetSystem<PhysicsSystem>();
  }
  return physics_;
}

// Repeated calls return the manager already there, so an engine gets no second one from here.
ParticleSystemManager& ParticleSystemManager::Install(Engine& engine) {
  if (auto* existing = engine.GetSystem<ParticleSystemManager>()) return *existing;
  return engine.AddSystem<ParticleSystemManager>();
}

void ParticleSystemManager::SetCastFunction(CastFunction cast) { cast_ = std::move(cast); }

Vector3 ParticleSystemManager::Gravity() { return Physics::gravity(); }

bool ParticleSystemManager::Cast(const Vector3& origin, float radius, const Vector3& direction, float distance,
                                 int layerMask, bool hitTriggers, ParticleCastHit& hit) const {
  // A custom cast replaces physics entirely, and has to apply the layer mask and trigger setting
  // itself.
  if (cast_) return cast_(origin, radius, direction, distance, layerMask, hitTriggers, hit);
  // Without physics nothing is hit and the particles fly on.
  if (!physics()) return false;
  RaycastHit physicsHit;
  auto triggers = hitTriggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
  // Colliders a particle starts inside (its own emitter's body) are not reported by the sweep.
  bool met = radius > 0.0f ? Physics::SphereCast(origin, radius, direction, physicsHit, distance, layerMask, triggers)
                           : Physics::Raycast(origin, direction, physicsHit, distance, layerMask, triggers);
  if (!met) return false;
  Collider* collider = physicsHit.collider.Get();
  if (!collider) return false;
  hit.point = physicsHit.point;
  hit.normal = physicsHit.normal;
  hit.distance = physicsHit.distance;
  hit.object = &collider->gameObject();
  return true;
}

void ParticleSystemManager::OnUpdate() {
  // Emitters made or destroyed by collision receivers join or leave from the next frame.
  std::vector<Ref<ParticleSystem>> emitters;
  emitters.reserve(ParticleSystem::all().size());
  // References are collected first because receivers may create or destroy emitters, which changes
  // the registry during the loop below.
  for (ParticleSystem* ps : ParticleSystem::all()) {
    if (ps->isActiveAndEnabled()) emitters.emplace_back(ps);
  }
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  for (auto& ref : emitters) {
    ParticleSystem* ps = ref.Get();
    // An earlier emitter's receivers may have destroyed or disabled this one since the list was
    // made.
    if (!ps || !ps->isActiveAndEnabled()) continue;
    Guarded(ps, "ParticleSystem", [&] {
      // A negative speed counts as 0. A zero step is still passed on, because Step clears the old
      // hits before it returns. At speed 2, a frame of 0.02 s becomes 0.04 s.
      float dt = (ps->main.useUnscaledTime ? unscaled : scaled) * std::max(0.0f, ps->main.simulationSpeed);
      ps->Step(dt);
    });
    if ((ps = ref.Get())) Guarded(ps, "OnParticleCollision", [&] { ps->SendCollisionMessages(); });
  }
}

void ParticleSystemManager::OnLateUpdate() {
  // The render system empties the draw list every frame; without one nothing would.
  if (!render_) {
    if (Engine* running = Engine::TryInstance()) render_ = running->GetSystem<RenderSystem>();
  }
  if (!render_) return;
  // The registry is walked directly here, since no collision messages go out while drawing.
  for (ParticleSystem* ps : ParticleSystem::all()) {
    if (!ps->renderer.enabled || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    ParticleDrawList::Begin(ParticleSpriteTexture(ps->renderer.sprite),
                            ps->renderer.blend == ParticleSystem::BlendMode::Additive ? ParticleBlend::Additive
                                                                                      : ParticleBlend::Alpha,
                            ps->renderer.sortingOrder);
    for (const Particle& p : ps->particles()) {
      ParticleBillboard billboard;
      // Position, size and colour are worked out at draw time from the stored start values and the
      // particle's age, so module changes show at once.
      billboard.position = ps->WorldPosition(p);
      billboard.size = ps->CurrentSize(p);
      billboard.color = ps->CurrentColor(p);
      billboard.rotation = p.rotation;
      ParticleDrawList::Add(billboard);
    }
  }
}

}  // namespace engine
