#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct ContactPoint {
  Vector3 point{0.0f};
  /// Points from the other collider towards the receiving one.
  Vector3 normal{0.0f};
  /// Negative while the shapes overlap.
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

/// What a collision message tells the receiving side about the other side.
/// Handles, not pointers: a receiver may keep it after the other side is gone.
struct Collision {
  Ref<Collider> collider;      // the other collider
  Ref<Rigidbody> rigidbody;    // the other collider's body; null when it is static
  Ref<GameObject> gameObject;  // the other body's object, else the other collider's
  Ref<Transform> transform;    // likewise
  std::vector<ContactPoint> contacts;  // empty on exit
  /// Velocity of the other side minus the receiver's, before the step resolved the contact.
  Vector3 relativeVelocity{0.0f};
  /// Total impulse the step applied at the contacts, along the receiver's normals.
  Vector3 impulse{0.0f};

  int contactCount() const { return static_cast<int>(contacts.size()); }
  /// Throws std::out_of_range for a bad index.
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

}  // namespace engine
