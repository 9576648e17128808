#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/content/FartInteractable.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

class BlowOffObject;

/// The general knock-out hazard: a collider, trigger or emitter that knocks
/// out whoever it touches (or only pushes the player). Knocking out the
/// player loses the level.
class BlowOffPlayer : public engine::Behaviour, public GameOverFlag, public IManualStart {
 public:
  engine::Ref<engine::ParticleSystem> hitParticle;
  engine::Vector3 fixedBlowDirection{0, 0, 0};
  float blowForce = 500;
  engine::Color playerDeadColor{0.3f, 0.3f, 0.3f, 1};
  engine::Ref<BlowOffObject> _blowOffObject;
  engine::Ref<engine::Collider> _collider;
  bool isKillPlayer = true;
  bool isDisableWhenHit = false;
  std::vector<std::string> targetTags;
  collisionType type = collisionType::Collision;
  bool isKilledPlayer = false;

  // "type" names the component in a template, so the event kind is stored as "collisionType".
  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("hitParticle", hitParticle);
    visitor("fixedBlowDirection", fixedBlowDirection);
    visitor("blowForce", blowForce);
    visitor("playerDeadColor", playerDeadColor);
    visitor("_blowOffObject", _blowOffObject);
    visitor("_collider", _collider);
    visitor("isKillPlayer", isKillPlayer);
    visitor("isDisableWhenHit", isDisableWhenHit);
    visitor("targetTags", targetTags);
    visitor("collisionType", type);
  }

  void ManualStart() override;
  bool isFailed() const override { return isKilledPlayer; }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnParticleCollision(engine::GameObject& other) override;

  /// One touch of `other`, whatever event brought it.
  void Hit(engine::GameObject& other);
};

}  // namespace game
