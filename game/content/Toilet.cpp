/*
 * The first touch by a jointed body starts a single door tween, and its completion plays the
 * particle and sets the flag that isCompleted() returns.
 */
#include "game/content/Toilet.h"

#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"

namespace game {

REGISTER_COMPONENT(Toilet)

void Toilet::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject.Get();
  // A jointed body is a ragdoll's part: anyone's, not only the player's.
  if (!other || !other->GetComponent<engine::ConfigurableJoint>() || triggered_) return;
  engine::Transform* door = doorTransform.Get();
  // Returning before triggered_ is set leaves the toilet untriggered when there is no door.
  if (!door) return;
  triggered_ = true;
  // The callback runs later, so it holds a Ref and checks it in case the toilet is gone by then.
  engine::Ref<Toilet> self(this);
  sequence = engine::Tween::Sequence()
                 .Append(engine::Tween::Rotate(*door, engine::Vector3(0, 90, 0), doorCloseTime))
                 .OnComplete([self] {
                   Toilet* toilet = self.Get();
                   if (!toilet) return;
                   if (auto* particle = toilet->_particle.Get()) particle->Play();
                   toilet->isPlayerLanded = true;
                 });
}

}  // namespace game
