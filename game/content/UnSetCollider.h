#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/content/FartInteractable.h"

namespace engine {
class Collider;
}

namespace game {

/// Switches a collider off while tagged objects touch it, so they can pass.
class UnSetCollider : public engine::Behaviour {
 public:
  engine::Ref<engine::Collider> collider;
  std::vector<std::string> targetTag;
  bool isResetOnExit = false;
  collisionType type = collisionType::Collision;

  // "type" names the component in a template, so the event kind is stored as "collisionType".
  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("collider", collider);
    visitor("targetTag", targetTag);
    visitor("isResetOnExit", isResetOnExit);
    visitor("collisionType", type);
  }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  bool IsTarget(const engine::GameObject& other) const;
  void Switch(bool on);
};

}  // namespace game
