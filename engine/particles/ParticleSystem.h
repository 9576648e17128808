#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/particles/MinMax.h"
#include "engine/render/ParticleSprites.h"

namespace engine {

class GameObject;
class ParticleSystemManager;

/// One live particle. Position and velocity are in the emitter's simulation
/// space: world coordinates, or the emitter's local coordinates (scale included).
struct Particle {
  Vector3 position{0.0f};
  Vector3 velocity{0.0f};
  float startLifetime = 1.0f;
  float remainingLifetime = 1.0f;
  float startSize = 1.0f;
  Color startColor = Color::White();
  float rotation = 0.0f;  // degrees about the view direction
  bool stopped = false;   // hit something with the Stop response: rests where it hit

  float age() const { return startLifetime - remainingLifetime; }
  /// 0 when born, 1 when it dies.
  float normalizedAge() const { return startLifetime > 0 ? Mathf::Clamp01(age() / startLifetime) : 1.0f; }
};

/// Where a particle hit a collider during the last simulation step.
struct ParticleCollisionEvent {
  Vector3 intersection{0.0f};  // world
  Vector3 normal{0.0f};        // world, away from the surface
  Vector3 velocity{0.0f};      // world, the particle's velocity before the hit
  Ref<GameObject> colliderObject;
};

/// A particle emitter: emits camera-facing particles over time and in bursts
/// from a cone or sphere, moves them with their start speed and gravity, and
/// optionally collides them with the world's colliders.
///
/// The ParticleSystemManager (an engine system) steps every emitter each frame;
/// the renderer draws what `particles()` holds. Switching an emitter off by
/// setting `main.maxParticles` to 0 hides its particles at once and emits no
/// more, while it keeps playing: restoring the limit brings the cloud back.
class ParticleSystem final : public Behaviour {
 public:
  enum class SimulationSpace { Local = 0, World = 1 };
  enum class ShapeType { Cone = 0, Sphere = 1, Hemisphere = 2 };
  enum class StopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
  /// What a particle does when it hits a collider.
  enum class HitResponse {
    Bounce = 0,  // reflect with `bounce`, lose `dampen` of its speed
    Stop = 1,    // rest at the contact point for the rest of its life
    Kill = 2,    // die at the contact point
  };
  enum class BlendMode { Alpha = 0, Additive = 1 };

  struct MainModule {
    float duration = 5.0f;  // seconds of one emission cycle
    bool looping = true;
    float startDelay = 0.0f;  // seconds after Play before the first emission
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxCurve startSize{1.0f};
    MinMaxCurve startRotation{0.0f};  // degrees
    MinMaxGradient startColor{Color::White()};
    float gravityModifier = 0.0f;  // times the physics gravity
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
    REFLECT(duration, looping, startDelay, startLifetime, startSpeed, startSize, startRotation, startColor,
            gravityModifier, simulationSpace, simulationSpeed, useUnscaledTime, playOnAwake, maxParticles)
  };

  struct Burst {
    float time = 0.0f;  // seconds into the cycle
    MinMaxCurve count{30.0f};
    int cycleCount = 1;  // 0 repeats for the whole cycle
    float repeatInterval = 0.01f;
    float probability = 1.0f;
    REFLECT(time, count, cycleCount, repeatInterval, probability)
  };

  struct EmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime{10.0f};  // particles per second
    std::vector<Burst> bursts;
    REFLECT(enabled, rateOverTime, bursts)
  };

  /// Cone: particles start on a disc of `radius` in the local x-y plane and fly
  /// along +z, spread outwards by up to `angle` degrees at the rim. Sphere and
  /// hemisphere (+z half): they start inside the ball and fly outwards.
  struct ShapeModule {
    bool enabled = true;
    ShapeType shapeType = ShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    float radiusThickness = 1.0f;  // 1: the whole volume, 0: only the surface
    bool randomizeDirection = false;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};  // Euler degrees
    REFLECT(enabled, shapeType, radius, angle, radiusThickness, randomizeDirection, position, rotation)
  };

  struct CollisionModule {
    bool enabled = false;
    HitResponse response = HitResponse::Bounce;
    float bounce = 1.0f;        // kept share of the speed along the normal
    float dampen = 0.0f;        // share of the speed lost at every hit
    float lifetimeLoss = 0.0f;  // share of the start lifetime lost at every hit
    float minKillSpeed = 0.0f;  // particles slower than this after a hit die
    float radiusScale = 1.0f;   // collision radius = half the particle size times this
    int collidesWith = -1;      // layer mask
    bool collidesWithTriggers = false;
    /// Send OnParticleCollision to the emitter's object and to the object hit.
    bool sendCollisionMessages = false;
    REFLECT(enabled, response, bounce, dampen, lifetimeLoss, minKillSpeed, radiusScale, collidesWith,
            collidesWithTriggers, sendCollisionMessages)
  };

  /// Size and colour multipliers from birth to death (linear).
  struct SizeOverLifetimeModule {
    bool enabled = false;
    float startMultiplier = 1.0f;
    float endMultiplier = 0.0f;
    REFLECT(enabled, startMultiplier, endMultiplier)
  };
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    REFLECT(enabled, startColor, endColor)
  };

  struct RendererModule {
    bool enabled = true;
    BlendMode blend = BlendMode::Alpha;
    int sortingOrder = 0;
    ParticleSprite sprite = ParticleSprite::Dot;
    REFLECT(enabled, blend, sortingOrder, sprite)
  };

  ParticleSystem();
  ~ParticleSystem() override;

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  CollisionModule collision;
  SizeOverLifetimeModule sizeOverLifetime;
  ColorOverLifetimeModule colorOverLifetime;
  RendererModule renderer;
  /// Each emitter draws from its own random stream: seeded from the engine's
  /// stream at Play, or from `randomSeed` when `useAutoRandomSeed` is off.
  bool useAutoRandomSeed = true;
  std::uint32_t randomSeed = 0;
  REFLECT(main, emission, shape, collision, sizeOverLifetime, colorOverLifetime, renderer, useAutoRandomSeed,
          randomSeed)

  /// Starts (or resumes after Pause) emitting; child emitters too unless told.
  void Play(bool withChildren = true);
  /// Stops emitting; by default the particles alive live out their lives.
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  /// Freezes the particles and the emission where they are.
  void Pause(bool withChildren = true);
  /// Removes every particle at once; playback goes on.
  void Clear(bool withChildren = true);
  /// Emits `count` particles now, playing or not (within `maxParticles`).
  void Emit(int count);
  /// Advances this emitter (and its children) by `seconds` of simulation time now.
  void Simulate(float seconds, bool withChildren = true);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  /// Not playing and no particle left.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  const std::vector<Particle>& particles() const { return particles_; }
  /// Particle position in world coordinates, whatever the simulation space.
  Vector3 WorldPosition(const Particle& p) const;
  /// Size and colour now (start values with the over-lifetime modules).
  float CurrentSize(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;
  /// The hits of the last simulation step.
  const std::vector<ParticleCollisionEvent>& collisionEvents() const { return collisionEvents_; }
  /// The hits of the last step on one object.
  std::vector<ParticleCollisionEvent> GetCollisionEvents(const GameObject& other) const;

  /// One step of `deltaTime` seconds (already scaled by simulation speed).
  /// Called by the ParticleSystemManager; collision messages are sent after it.
  void Step(float deltaTime);
  /// Delivers the OnParticleCollision messages of the last step.
  void SendCollisionMessages();

  /// Every emitter alive, active or not.
  static const std::vector<ParticleSystem*>& all();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void Reseed();
  void EnforceLimit();
  void Emission(float deltaTime);
  void EmitOverInterval(float from, float to, float endAge);
  /// A new particle that has lived `age` seconds already (born during this step).
  void Spawn(float age);
  void PrepareStep();
  void Advance(Particle& p, float dt);
  std::vector<ParticleSystem*> Family(bool withChildren, bool includeInactive);

  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> collisionEvents_;
  std::mt19937 rng_;
  float time_ = 0.0f;
  float delayRemaining_ = 0.0f;
  double rateAccumulator_ = 0.0;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool seeded_ = false;
  bool pendingAutoPlay_ = false;
  // Valid during one step (or one Emit): the emitter's frame and the gravity in simulation space.
  Matrix4 stepToWorld_{1.0f}, stepToLocal_{1.0f};
  Vector3 stepGravity_{0.0f};
  ParticleSystemManager* stepManager_ = nullptr;
};

}  // namespace engine
