#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "game/content/FartInteractable.h"

namespace game {

/// Delivers a fart blast: sits on the blast's collider or emitter and calls
/// the FartInteractable of whatever it touches, with the blast's source.
class BlowAwayCollisionDetector : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> parentTransform;
  engine::TemplateRef _particleSystem;
  engine::Vector3 revisePositionAmount{0, 0, 0};
  bool isFart = false;
  collisionType type = collisionType::Collision;

  // "type" names the component in a template, so the event kind is stored as "collisionType".
  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("parentTransform", parentTransform);
    visitor("_particleSystem", _particleSystem);
    visitor("revisePositionAmount", revisePositionAmount);
    visitor("isFart", isFart);
    visitor("collisionType", type);
  }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnParticleCollision(engine::GameObject& other) override;

  /// One blast on `other`, whatever event brought it.
  void Hit(engine::GameObject& other);
};

}  // namespace game
