#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class Rigidbody;

/// A collision volume. It belongs to the nearest Rigidbody on its object or
/// above it (several colliders of one body make one compound shape), or is
/// static without one. Shapes scale with the transform's lossy scale.
class Collider : public Behaviour {
 public:
  enum class Kind { Box, Sphere, Capsule };

  bool isTrigger = false;
  PhysicMaterial material;
  REFLECT(isTrigger, material)

  virtual Kind kind() const = 0;
  /// The body this collider moves with; null when static (or not simulated).
  Rigidbody* attachedRigidbody() const;
  /// The world-space box around the collider as its transform places it now.
  Bounds bounds() const;
  /// The shape in the collider's own frame after scaling: half extents for a
  /// box, (radius, cylinder half-height, 0) for a capsule along `axis`, (radius) for a sphere.
  struct ScaledShape {
    Kind kind = Kind::Box;
    Vector3 dims{0.0f};
    int axis = 1;
    Vector3 center{0.0f};  // scaled center in the collider's rotated frame
    friend bool operator==(const ScaledShape&, const ScaledShape&) = default;
  };
  virtual ScaledShape Scaled(const Vector3& lossyScale) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  int slot_ = -1;
};

class BoxCollider final : public Collider {
 public:
  Vector3 center{0.0f};
  Vector3 size{1.0f};
  REFLECT_DERIVED(Collider, center, size)
  Kind kind() const override { return Kind::Box; }
  ScaledShape Scaled(const Vector3& lossyScale) const override;
};

class SphereCollider final : public Collider {
 public:
  Vector3 center{0.0f};
  float radius = 0.5f;
  REFLECT_DERIVED(Collider, center, radius)
  Kind kind() const override { return Kind::Sphere; }
  ScaledShape Scaled(const Vector3& lossyScale) const override;
};

class CapsuleCollider final : public Collider {
 public:
  Vector3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 = x, 1 = y, 2 = z
  REFLECT_DERIVED(Collider, center, radius, height, direction)
  Kind kind() const override { return Kind::Capsule; }
  ScaledShape Scaled(const Vector3& lossyScale) const override;
};

}  // namespace engine
