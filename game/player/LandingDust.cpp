/*
 * Each update looks for the first landed sensor of the player, moves the emitter to its landing
 * point and emits one burst, at most once per interval.
 */
#include "game/player/LandingDust.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "game/player/PlayerMain.h"
#include "game/player/Sensors.h"

namespace game {

REGISTER_COMPONENT(LandingDust)

void LandingDust::Update() {
  engine::ParticleSystem* emitter = dust.Get();
  if (!emitter) return;
  const double now = engine::Time::time();
  if (now - lastPuff_ < interval) return;
  PlayerMain* player = GetComponent<PlayerMain>();
  if (!player) return;
  for (auto& detector : player->_landDetectors) {
    LandDetector* sensor = detector.Get();
    if (!sensor || !sensor->isLanded()) continue;
    emitter->transform().SetPosition(sensor->landingPoint());
    emitter->Emit(puffs);
    // Stamped only when a burst is emitted, so time in the air never delays the next landing's
    // puff.
    lastPuff_ = now;
    return;
  }
}

}  // namespace game
