#pragma once
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace game {

/// Which physics event a sensor or hazard reacts to.
enum class collisionType { Collision = 0, Trigger = 1, Particle = 2 };

/// Something that reacts when a fart blast reaches it.
class FartInteractable {
 public:
  virtual ~FartInteractable() = default;
  /// `interactivePosition`: where the blast comes from, in world space.
  virtual void DoFartBehavior(engine::Vector3 interactivePosition) = 0;
  /// Already reacted: sensors deliver no more blasts.
  virtual bool isInteracted() const = 0;
  /// The object's owner, which a sensor must not hit; may be null.
  virtual engine::Transform* parentTransform() const = 0;
};

}  // namespace game
