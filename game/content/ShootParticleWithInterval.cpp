/*
 * Runs a repeating timer through silence, warning and firing, switching the child emitters by
 * their particle limits. ManualStart must run first, since it saves the limits that SetFiring
 * later restores.
 */
#include "game/content/ShootParticleWithInterval.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"

namespace game {

REGISTER_COMPONENT(ShootParticleWithInterval)

void ShootParticleWithInterval::SetFiring(bool on) {
  firing_ = on;
  for (std::size_t i = 0; i < _particles.size(); ++i) {
    // The two lists are filled side by side, so index i finds the emitter's own saved limit.
    if (auto* ps = _particles[i].Get()) ps->main.maxParticles = on ? defaultMaxParticle[i] : 0;
  }
}

void ShootParticleWithInterval::ManualStart() {
  _particles.clear();
  defaultMaxParticle.clear();
  engine::ParticleSystem* warning = preShootParticle.Get();
  for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>()) {
    // The warning effect is shown and hidden, never fired with the jets.
    if (ps == warning) continue;
    _particles.emplace_back(ps);
    defaultMaxParticle.push_back(ps->main.maxParticles);
  }
  SetFiring(false);
}

void ShootParticleWithInterval::ManualUpdate() {
  counter += engine::Time::deltaTime();
  if (!isStart) {
    if (counter <= startDelay) return;
    // The same counter times the delay and the cycle, so it restarts here.
    counter = 0;
    isStart = true;
  }
  const float w = waitingShootDuration, p = preShootDuration, s = shootDuration;
  // With the defaults the nozzle is silent until 1 s, warns until 1.5 s, fires until 3.5 s and
  // then starts over; the warning stays on while firing.
  if (counter < w) {
    SetFiring(false);
  } else if (counter < w + p) {
    if (auto* warning = preShootParticle.Get()) warning->gameObject().SetActive(true);
  } else if (counter < w + p + s) {
    SetFiring(true);
  } else {
    counter = 0;
    if (auto* warning = preShootParticle.Get()) warning->gameObject().SetActive(false);
    SetFiring(false);
  }
}

}  // namespace game
