/*
 * Turns the flame toward its target and runs one tween that scales it by ScaleAmount, holds it and
 * brings it back to its starting scale. The stored sequence doubles as the busy flag.
 */
#include "game/content/Torch.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(Torch)

void Torch::DoFartBehavior(engine::Vector3) {
  // A second start mid-flare would read the enlarged scale as the resting one.
  if (sequence.IsActive()) return;
  engine::ParticleSystem* flame = fire.Get();
  if (!flame) return;
  engine::Transform& t = flame->transform();
  if (auto* target = fireTargetTransform.Get()) {
    engine::Vector3 d = levelobjects::NormalizedOrZero(target->position() - transform().position());
    if (d != engine::Vector3(0.0f)) t.SetForward(d);
  }
  engine::Quaternion rotation = t.rotation();
  engine::Vector3 scale = t.localScale();
  engine::Ref<engine::Transform> flameRef(&t);
  engine::Ref<Torch> self(this);
  // With the default times, 0.2 + 1 + 0.2 gives 1.4 seconds.
  sequence = engine::Tween::Sequence()
                 .Append(engine::Tween::Scale(t, scale * ScaleAmount, ScaleTime))
                 .AppendInterval(FireTime)
                 .Append(engine::Tween::Scale(t, scale, ScaleTime))
                 .OnComplete([flameRef, self, rotation] {
                   if (auto* f = flameRef.Get()) f->SetRotation(rotation);
                   if (auto* torch = self.Get()) torch->sequence = engine::Sequence();
                 });
}

}  // namespace game
