/*
 * Simulates a particle emitter: playback state, timed births, shape sampling, motion and
 * collisions. Step ages and moves the existing particles first, drops the dead and then emits, so
 * a newborn is advanced only by the part of the step it has lived. Spawn and Advance read the
 * matrices, gravity and manager that PrepareStep caches, which is why Step and Emit call it before
 * either. Hits found in Advance gather in collisionEvents_, and SendCollisionMessages later turns
 * them into callbacks.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystemManager.h"

namespace engine {

REGISTER_COMPONENT(ParticleSystem)

namespace {

// The local struct gives the list a type of its own to be looked up by, so it lives in the current
// Services and not in a global variable.
std::vector<ParticleSystem*>& Registry() {
  struct ParticleSystems {
    std::vector<ParticleSystem*> all;
  };
  return Services::Current().Get<ParticleSystems>().all;
}

float Uniform(std::mt19937& rng) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng); }

// On a unit sphere, equal slices of height have equal area, so a uniform z with a uniform angle
// covers the sphere evenly. The max keeps rounding from handing sqrt a negative number.
Vector3 RandomUnitVector(std::mt19937& rng) {
  float z = Uniform(rng) * 2.0f - 1.0f;
  float phi = Uniform(rng) * 2.0f * Mathf::PI;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// With w = 1 the matrix translation applies. Directions, velocities and gravity go through
// TransformVector, where w = 0 leaves it out.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }
Vector3 TransformVector(const Matrix4& m, const Vector3& v) { return Vector3(m * Vector4(v, 0.0f)); }

// Keeps a particle that came to rest on a surface from starting its next
// sweep inside it.
constexpr float kSurfaceOffset = 1e-3f;

}  // namespace

ParticleSystem::ParticleSystem() { Registry().push_back(this); }

ParticleSystem::~ParticleSystem() { std::erase(Registry(), this); }

const std::vector<ParticleSystem*>& ParticleSystem::all() { return Registry(); }

void ParticleSystem::OnEnable() {
  // Decided at the first step rather than here, so that an emitter made in
  // code can still have playOnAwake switched off before it starts.
  pendingAutoPlay_ = true;
  static bool warned = false;
  if (!warned && !ParticleSystemManager::Current()) {
    warned = true;
    Log::Warning("ParticleSystem: no ParticleSystemManager is installed; particles will not move until one is");
  }
}

void ParticleSystem::OnDisable() {
  // Particles vanish with their object; playOnAwake starts a fresh cycle when it comes back.
  particles_.clear();
  collisionEvents_.clear();
  playing_ = emitting_ = paused_ = false;
  pendingAutoPlay_ = false;
}

// This emitter comes first, followed by those in each child's subtree. Other emitters on this same
// object are not included.
std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren, bool includeInactive) {
  std::vector<ParticleSystem*> out{this};
  if (!withChildren) return out;
  for (Transform* child : transform().children()) {
    for (ParticleSystem* ps : child->gameObject().GetComponentsInChildren<ParticleSystem>(includeInactive)) {
      out.push_back(ps);
    }
  }
  return out;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren, false)) ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  for (ParticleSystem* ps : Family(withChildren, true)) ps->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren, true)) {
    // An emitter still waiting for its automatic start must not begin on the next step. If it has
    // no particles either, it is not marked paused, so a later Play starts it normally.
    ps->pendingAutoPlay_ = false;
    if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren, true)) {
    ps->particles_.clear();
    ps->collisionEvents_.clear();
  }
}

// Runs one single step of the whole length, without applying simulationSpeed or sending collision
// messages. The hits stay readable until the next Step clears them.
void ParticleSystem::Simulate(float seconds, bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren, false)) ps->Step(seconds);
}

void ParticleSystem::PlaySelf() {
  pendingAutoPlay_ = false;
  if (!gameObject().activeInHierarchy()) return;
  // Resuming clears only the flag: cycle time, remaining delay and the fractional birth count
  // carry on where they were.
  if (paused_) {
    paused_ = false;
    return;
  }
  // An emitter whose cycle has ended but whose particles are still alive has emitting_ off, so it
  // passes this test and starts a new cycle beside them.
  if (playing_ && emitting_) return;
  // A fixed seed is applied only while the stream is unseeded; a later Play continues that stream.
  // Automatic seeding draws a new seed at every fresh start.
  if (useAutoRandomSeed || !seeded_) Reseed();
  playing_ = emitting_ = true;
  time_ = 0.0f;
  delayRemaining_ = std::max(0.0f, main.startDelay);
  rateAccumulator_ = 0.0;
}

// Without the clear, the remaining particles keep moving, because Step goes on for as long as
// particles_ is not empty.
void ParticleSystem::StopSelf(StopBehavior behavior) {
  pendingAutoPlay_ = false;
  playing_ = emitting_ = paused_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) {
    particles_.clear();
    collisionEvents_.clear();
  }
}

void ParticleSystem::Reseed() {
  std::uint32_t seed = useAutoRandomSeed ? static_cast<std::uint32_t>(Random::engine_()()) : randomSeed;
  rng_.seed(seed);
  seeded_ = true;
}

// The particles are born at age 0, so they are not advanced here; their first movement and
// collision test come with the next Step.
void ParticleSystem::Emit(int count) {
  if (count <= 0 || !gameObject().activeInHierarchy()) return;
  if (!seeded_) Reseed();
  PrepareStep();
  for (int i = 0; i < count; ++i) Spawn(0.0f);
}

void ParticleSystem::PrepareStep() {
  stepToWorld_ = transform().localToWorldMatrix();
  stepToLocal_ = glm::inverse(stepToWorld_);
  Vector3 g = ParticleSystemManager::Gravity() * main.gravityModifier;
  // Local gravity is divided by the emitter's scale, so that it has the right strength once mapped
  // back to world. At scale 2, a pull of -10 becomes -5 in local units.
  stepGravity_ = main.simulationSpace == SimulationSpace::World ? g : TransformVector(stepToLocal_, g);
  // A null manager is what makes Advance skip its collision test.
  stepManager_ = collision.enabled ? ParticleSystemManager::Current() : nullptr;
}

// Spawn appends and the removals keep the order, so the front holds the earliest spawned. With 130
// particles and a limit of 100, the first 30 go; a negative limit counts as 0.
void ParticleSystem::EnforceLimit() {
  std::size_t limit = static_cast<std::size_t>(std::max(0, main.maxParticles));
  if (particles_.size() <= limit) return;
  // The oldest go first: they were nearest to dying anyway.
  particles_.erase(particles_.begin(), particles_.begin() + static_cast<std::ptrdiff_t>(particles_.size() - limit));
}

void ParticleSystem::Step(float deltaTime) {
  if (pendingAutoPlay_) {
    pendingAutoPlay_ = false;
    if (main.playOnAwake && !playing_) PlaySelf();
  }
  // Cleared before the early returns, since messages are sent after every managed step: a paused
  // emitter would otherwise deliver its last hits again each frame.
  collisionEvents_.clear();
  // Written as a negated comparison so that a NaN step is rejected along with zero and negative
  // ones.
  if (paused_ || !(deltaTime > 0.0f)) return;
  if (!playing_ && particles_.empty()) return;
  if (!seeded_) Reseed();

  EnforceLimit();
  PrepareStep();
  for (Particle& p : particles_) Advance(p, deltaTime);
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });

  if (playing_ && emitting_) Emission(deltaTime);
  // A finished cycle of a non-looping emitter stops playing once its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emission(float deltaTime) {
  float remaining = deltaTime;
  if (delayRemaining_ > 0.0f) {
    // The delay uses up only its share of the step. With 0.1 s of delay left and a step of 0.25 s,
    // emission runs for the other 0.15 s.
    float used = std::min(delayRemaining_, remaining);
    delayRemaining_ -= used;
    remaining -= used;
    if (remaining <= 0.0f) return;
  }
  const float duration = std::max(main.duration, 1e-3f);
  // A long step may run through several cycles; each cycle boundary re-arms the bursts.
  for (int guard = 0; remaining > 0.0f && emitting_ && guard < 10000; ++guard) {
    // The span ends at the cycle boundary. With a duration of 5, time_ at 4.75 and a step of 0.5,
    // the first pass covers 4.75 to 5 and leaves 0.25 for the next cycle. If duration was
    // shortened below time_, the span becomes 0 and the cycle ends at once.
    float span = std::min(remaining, duration - time_);
    if (span < 0.0f) span = 0.0f;
    float from = time_, to = time_ + span;
    remaining -= span;
    // A particle born at cycle time s has lived (to - s) of this span plus what is left of the step.
    EmitOverInterval(from, to, remaining);
    time_ = to;
    // The tolerance keeps rounding from leaving a sliver of the cycle to run.
    if (time_ >= duration - 1e-6f) {
      if (main.looping) {
        time_ = 0.0f;
      } else {
        time_ = duration;
        emitting_ = false;
      }
    }
  }
}

void ParticleSystem::EmitOverInterval(float from, float to, float extraAge) {
  if (!emission.enabled) return;
  const float length = to - from;
  const float duration = std::max(main.duration, 1e-3f);

  // A random rate is drawn once per interval, not once per particle.
  float rate = std::max(0.0f, emission.rateOverTime.Sample(rng_));
  if (rate > 0.0f && length > 0.0f) {
    // The accumulator carries fractions of a birth between steps. At rate 10 over 0.25 s it goes
    // from 0 to 2.5: two births, 0.1 and 0.2 s in, and 0.5 kept. The next 0.25 s reaches 3.0 and
    // gives three, at 0.05, 0.15 and 0.25 s.
    double before = rateAccumulator_;
    rateAccumulator_ += static_cast<double>(rate) * length;
    auto births = static_cast<long long>(std::floor(rateAccumulator_));
    rateAccumulator_ -= static_cast<double>(births);
    // Only the births that can still fit are spawned; the rest are dropped, not deferred.
    long long room = std::max(0, main.maxParticles) - static_cast<long long>(particles_.size());
    for (long long k = 1; k <= births; ++k) {
      if (k > room) break;
      float bornAt = from + static_cast<float>((static_cast<double>(k) - before) / rate);
      Spawn(std::max(0.0f, to - bornAt) + extraAge);
    }
  }

  for (const Burst& burst : emission.bursts) {
    const float interval = std::max(burst.repeatInterval, 1e-4f);
    // A cycleCount of 0 or less has no limit of its own, so the break below ends the loop; the
    // floor on interval guarantees that fireAt advances.
    for (int cycle = 0; burst.cycleCount <= 0 || cycle < burst.cycleCount; ++cycle) {
      float fireAt = burst.time + static_cast<float>(cycle) * interval;
      if (fireAt >= duration || fireAt >= to) break;
      // The interval includes from but not to, so a burst on the border between two steps fires
      // once, in the later one. The second test lets a burst with a negative time fire at the
      // start of the cycle.
      bool inside = fireAt >= from || (from == 0.0f && fireAt <= 0.0f);
      if (!inside) continue;
      // Uniform stays below 1 and can be 0, so a probability of 0 never fires. At 1 or more no
      // random number is drawn.
      if (burst.probability < 1.0f && Uniform(rng_) >= burst.probability) continue;
      int count = static_cast<int>(std::lround(std::max(0.0f, burst.count.Sample(rng_))));
      for (int i = 0; i < count; ++i) Spawn(std::max(0.0f, to - fireAt) + extraAge);
    }
  }
}

void ParticleSystem::Spawn(float age) {
  if (particleCount() >= std::max(0, main.maxParticles)) return;
  float lifetime = main.startLifetime.Sample(rng_);
  // Skips particles that would have died within this step already, and a NaN lifetime too.
  if (!(lifetime > 0.0f) || age >= lifetime) return;

  Vector3 position{0.0f}, direction = Math::Forward;
  if (shape.enabled) {
    const float radius = std::max(0.0f, shape.radius);
    const float thickness = Mathf::Clamp01(shape.radiusThickness);
    switch (shape.shapeType) {
      case ShapeType::Cone: {
        float inner = 1.0f - thickness;
        // The square root spreads the starts evenly over the ring's area instead of crowding the
        // centre. At full thickness inner is 0, and a draw of 0.25 lands at half the radius; at
        // thickness 0 every start is on the rim.
        float r = radius * std::sqrt(inner * inner + (1.0f - inner * inner) * Uniform(rng_));
        float phi = Uniform(rng_) * 2.0f * Mathf::PI;
        float angle = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
        // Rim particles tilt by the full angle; a point cone spreads uniformly over its cap.
        float tilt = radius > 0.0f ? angle * (r / radius)
                                   : std::acos(1.0f - (1.0f - std::cos(angle)) * Uniform(rng_));
        position = {r * std::cos(phi), r * std::sin(phi), 0.0f};
        direction = {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt)};
        break;
      }
      case ShapeType::Sphere:
      case ShapeType::Hemisphere: {
        direction = RandomUnitVector(rng_);
        // Mirroring the lower half upwards keeps the directions evenly spread.
        if (shape.shapeType == ShapeType::Hemisphere) direction.z = std::fabs(direction.z);
        float inner = 1.0f - thickness;
        float cube = inner * inner * inner;
        // Volume grows with the cube of the radius, hence the cube root. At thickness 0.5 the
        // radii run from half the radius outwards.
        float r = radius * std::cbrt(cube + (1.0f - cube) * Uniform(rng_));
        position = direction * r;
        break;
      }
    }
    if (shape.randomizeDirection) direction = RandomUnitVector(rng_);
    Quaternion offset = Math::Euler(shape.rotation);
    position = offset * position + shape.position;
    direction = offset * direction;
  }

  Particle p;
  float speed = main.startSpeed.Sample(rng_);
  p.startLifetime = p.remainingLifetime = lifetime;
  p.startSize = std::max(0.0f, main.startSize.Sample(rng_));
  p.startColor = main.startColor.Sample(rng_);
  p.rotation = main.startRotation.Sample(rng_);
  if (main.simulationSpace == SimulationSpace::World) {
    p.position = TransformPoint(stepToWorld_, position);
    // Normalizing after the transform keeps the emitter's scale out of the speed. In local space
    // the scale does stretch the motion, because positions are transformed when read.
    p.velocity = Math::Normalized(TransformVector(stepToWorld_, direction)) * speed;
  } else {
    p.position = position;
    p.velocity = direction * speed;
  }
  // Catches up the part of the step since birth. This can already hit a collider and record an
  // event, and a particle killed that way is not stored.
  if (age > 0.0f) Advance(p, age);
  if (p.remainingLifetime > 0.0f) particles_.push_back(p);
}

void ParticleSystem::Advance(Particle& p, float dt) {
  p.remainingLifetime -= dt;
  if (p.stopped) return;
  // Velocity is updated before position, so the move uses the new speed: from rest, a pull of -10
  // over 0.1 s gives -1 and moves the particle by -0.1.
  p.velocity += stepGravity_ * dt;
  Vector3 next = p.position + p.velocity * dt;
  if (stepManager_ && p.remainingLifetime > 0.0f) {
    // The sweep runs in world coordinates. Both ends use the same matrix, so it covers the
    // particle's own motion and not the emitter's.
    const bool local = main.simulationSpace == SimulationSpace::Local;
    Vector3 from = local ? TransformPoint(stepToWorld_, p.position) : p.position;
    Vector3 to = local ? TransformPoint(stepToWorld_, next) : next;
    Vector3 delta = to - from;
    float distance = glm::length(delta);
    ParticleCastHit hit;
    if (distance > 1e-6f) {
      Vector3 direction = delta / distance;
      float radius = CurrentSize(p) * 0.5f * std::max(0.0f, collision.radiusScale);
      if (stepManager_->Cast(from, radius, direction, distance, collision.collidesWith, collision.collidesWithTriggers,
                             hit)) {
        Vector3 velocity = local ? TransformVector(stepToWorld_, p.velocity) : p.velocity;
        ParticleCollisionEvent event;
        event.intersection = hit.point;
        event.normal = hit.normal;
        event.velocity = velocity;
        event.colliderObject = Ref<GameObject>(hit.object);
        collisionEvents_.push_back(event);

        Vector3 n = Math::Normalized(hit.normal);
        // The centre is placed by the distance travelled, not at hit.point, which lies on the
        // surface.
        Vector3 at = from + direction * std::max(0.0f, hit.distance) + n * kSurfaceOffset;
        switch (collision.response) {
          case HitResponse::Bounce: {
            // Only the part along the normal is scaled by bounce. Velocity (3, -4, 0) on a floor
            // reflects to (3, 4, 0); bounce 0.5 gives (3, 2, 0), and dampen 0.1 then gives (2.7,
            // 1.8, 0).
            Vector3 reflected = Math::Reflect(velocity, n);
            Vector3 normalPart = n * glm::dot(reflected, n);
            velocity = (reflected - normalPart + normalPart * collision.bounce) * (1.0f - Mathf::Clamp01(collision.dampen));
            break;
          }
          case HitResponse::Stop:
            velocity = Vector3(0.0f);
            p.stopped = true;
            break;
          case HitResponse::Kill:
            p.remainingLifetime = 0.0f;
            break;
        }
        p.remainingLifetime -= Mathf::Clamp01(collision.lifetimeLoss) * p.startLifetime;
        // Compared in world units, and for Bounce only: a stopped particle has speed 0 and would
        // die here.
        if (collision.response == HitResponse::Bounce && glm::length(velocity) < collision.minKillSpeed) {
          p.remainingLifetime = 0.0f;
        }
        p.position = local ? TransformPoint(stepToLocal_, at) : at;
        p.velocity = local ? TransformVector(stepToLocal_, velocity) : velocity;
        // The rest of the step's travel is dropped; a bounced particle leaves the surface in the
        // next step.
        return;
      }
    }
  }
  p.position = next;
}

// Each object hit gets one exchange of messages, however many particles struck it. Once the first
// message is out, the loop uses only locals and the scene, since this emitter may no longer exist.
void ParticleSystem::SendCollisionMessages() {
  if (!collision.enabled || !collision.sendCollisionMessages || collisionEvents_.empty()) return;
  // A receiver may destroy this emitter; everything needed is copied first.
  Ref<GameObject> emitterObject(&gameObject());
  std::vector<Ref<GameObject>> hitObjects;
  for (auto& event : collisionEvents_) {
    GameObject* hit = event.colliderObject.Get();
    if (!hit) continue;
    if (std::none_of(hitObjects.begin(), hitObjects.end(), [&](const Ref<GameObject>& r) { return r.Get() == hit; })) {
      hitObjects.emplace_back(hit);
    }
  }
  Scene& world = scene();
  for (auto& target : hitObjects) {
    GameObject* emitter = emitterObject.Get();
    GameObject* other = target.Get();
    if (!emitter) return;
    if (!other) continue;
    world.SendMessage(*emitter, kParticleCollision, "OnParticleCollision",
                      [other](Behaviour& b) { b.OnParticleCollision(*other); });
    // The first message may have destroyed either object, so both are looked up again before the
    // second.
    emitter = emitterObject.Get();
    other = target.Get();
    if (!emitter || !other) continue;
    world.SendMessage(*other, kParticleCollision, "OnParticleCollision",
                      [emitter](Behaviour& b) { b.OnParticleCollision(*emitter); });
  }
}

std::vector<ParticleCollisionEvent> ParticleSystem::GetCollisionEvents(const GameObject& other) const {
  std::vector<ParticleCollisionEvent> out;
  for (auto& event : collisionEvents_) {
    if (event.colliderObject.Get() == &other) out.push_back(event);
  }
  return out;
}

// Uses the transform as it is now, not the matrix cached for the step, so local particles follow
// an emitter that has moved since.
Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return main.simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

// With multipliers 1 to 0, a particle 1 s into a 4 s life has 0.75 of its start size. Collision
// uses this size too.
float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.startSize;
  return p.startSize * Mathf::LerpUnclamped(sizeOverLifetime.startMultiplier, sizeOverLifetime.endMultiplier,
                                            p.normalizedAge());
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.startColor;
  Color k = Color::Lerp(colorOverLifetime.startColor, colorOverLifetime.endColor, p.normalizedAge());
  // The gradient tints the start colour channel by channel: a start alpha of 0.8 with a gradient
  // alpha of 0.5 gives 0.4.
  return {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
}

}  // namespace engine
