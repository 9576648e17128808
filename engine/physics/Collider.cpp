/*
 * Turns collider components into shapes with the transform's scale applied, and mixes the
 * coefficients of two touching surfaces. Enabling registers a collider with the current
 * PhysicsWorld and disabling unregisters it; without a world neither does anything. bounds starts
 * from the Scaled result and adds only rotation and position.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

REGISTER_COMPONENT(BoxCollider)
REGISTER_COMPONENT(SphereCollider)
REGISTER_COMPONENT(CapsuleCollider)

namespace {
// The enum's own numbers cannot serve as priorities: there Multiply is 1 and Minimum is 2, but
// Multiply must outrank Minimum.
int PriorityOf(PhysicMaterialCombine mode) {
  switch (mode) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  return 0;
}
}  // namespace

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // The four ranks differ, so a tie means equal modes and the order of the sides is irrelevant:
  // 0.6 Average with 0.2 Multiply gives 0.12 either way.
  PhysicMaterialCombine mode = PriorityOf(modeA) >= PriorityOf(modeB) ? modeA : modeB;
  switch (mode) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (PhysicsWorld* w = PhysicsWorld::Current(); w && slot_ >= 0) return w->AttachedBody(*this);
  // Without a world or a slot, the hierarchy decides; a disabled body is passed over and the
  // search goes on upwards.
  for (const GameObject* go = &gameObject(); go; go = go->parentObject()) {
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  }
  return nullptr;
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  ScaledShape s = Scaled(t.lossyScale());
  glm::mat3 r = glm::mat3_cast(t.rotation());
  Bounds b;
  b.center = t.position() + r * s.center;
  switch (s.kind) {
    case Kind::Box: {
      // Absolute columns add up each axis's reach: half extents of 0.5 turned 45 degrees about y
      // reach 0.707 in x.
      glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
      b.extents = a * s.dims;
      break;
    }
    case Kind::Sphere: b.extents = Vector3(s.dims.x); break;
    case Kind::Capsule: {
      Vector3 axis(0.0f);
      axis[s.axis] = s.dims.y;
      b.extents = glm::abs(r * axis) + Vector3(s.dims.x);
      break;
    }
  }
  return b;
}

Collider::ScaledShape BoxCollider::Scaled(const Vector3& s) const {
  // A mirrored scale must not make extents negative, but it does move the center to the other
  // side.
  return {Kind::Box, glm::abs(size * s) * 0.5f, 1, center * s};
}

Collider::ScaledShape SphereCollider::Scaled(const Vector3& s) const {
  Vector3 a = glm::abs(s);
  return {Kind::Sphere, Vector3(std::fabs(radius) * std::max({a.x, a.y, a.z}), 0.0f, 0.0f), 1, center * s};
}

Collider::ScaledShape CapsuleCollider::Scaled(const Vector3& s) const {
  int axis = std::clamp(direction, 0, 2);
  Vector3 a = glm::abs(s);
  float along = a[axis];
  float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
  float r = std::fabs(radius) * across;
  // The caps use up r at each end. Default sizes at scale (2, 1, 1) give r = 1 and half = 0, a
  // plain sphere.
  float half = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
  return {Kind::Capsule, Vector3(r, half, 0.0f), axis, center * s};
}

}  // namespace engine
