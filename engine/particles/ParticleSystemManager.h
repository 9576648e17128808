#pragma once
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class PhysicsSystem;
class RenderSystem;

/// What a particle's sweep met.
struct ParticleCastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;  // along the sweep, to the sphere's centre at impact
  GameObject* object = nullptr;  // the collider's object
};

/// Steps every particle emitter once per frame, after the frame updates, with
/// the frame's scaled (or unscaled) time times each emitter's simulation speed,
/// then delivers the particle-collision messages of the step. In the late
/// step it hands every emitter's particles to the renderer's particle pass.
class ParticleSystemManager final : public EngineSystem {
 public:
  /// Sweeps a sphere of `radius` from `origin` along the unit `direction` for
  /// `distance`; true and `hit` filled for the first collider met from outside.
  using CastFunction = std::function<bool(const Vector3& origin, float radius, const Vector3& direction, float distance,
                                          int layerMask, bool hitTriggers, ParticleCastHit& hit)>;

  ParticleSystemManager();
  ~ParticleSystemManager() override;
  const char* systemName() const override { return "particles"; }
  int order() const override { return 300; }
  void OnUpdate() override;
  void OnLateUpdate() override;

  /// Replaces the world the particles collide with (tests, tools); an empty
  /// function restores the physics world (sphere casts against its colliders).
  void SetCastFunction(CastFunction cast);
  bool Cast(const Vector3& origin, float radius, const Vector3& direction, float distance, int layerMask,
            bool hitTriggers, ParticleCastHit& hit) const;
  /// The gravity particles fall with (times their gravity modifier): the physics gravity.
  static Vector3 Gravity();

  /// The running engine's manager, or null.
  static ParticleSystemManager* Current();
  /// Adds the manager to the engine unless it already has one.
  static ParticleSystemManager& Install(Engine& engine);

 private:
  // Systems join an engine and stay until it goes, so each is looked up once:
  // a look-up casts every system of the engine, and particles sweep every frame.
  PhysicsSystem* physics() const;
  CastFunction cast_;
  mutable PhysicsSystem* physics_ = nullptr;
  mutable RenderSystem* render_ = nullptr;
  static inline ParticleSystemManager* current_ = nullptr;
  static inline Engine* currentEngine_ = nullptr;
};

/// Adds the ParticleSystemManager to the engine unless it has one; returns it.
inline ParticleSystemManager& InstallParticles(Engine& engine) { return ParticleSystemManager::Install(engine); }

}  // namespace engine
