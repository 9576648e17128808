#pragma once
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

/// Whether a query sees trigger colliders; UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // null for a static collider
  Ref<Transform> transform;  // the body's transform, else the collider's
};

/// The physics world's settings and queries. Queries see the world as the last
/// physics step left it (plus colliders and bodies added since).
class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = -1;

  /// Read before every step; set it freely.
  static Vector3 gravity();
  static void SetGravity(const Vector3& gravity);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Layers are 0..31; out-of-range layers are ignored.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  /// Two bodies that never touch each other, whatever their layers: parts of
  /// one character that overlap by design. Pairs go with either body.
  static void IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore = true);
  static bool GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b);
  /// The simulation's check, by the bodies' ids.
  static bool IgnoresPair(ObjectId a, ObjectId b);
  /// Bit mask of the layers that `layer` collides with.
  static unsigned LayerCollisionMask(int layer);
  /// The 32 masks of LayerCollisionMask, for the simulation's hot path.
  static const unsigned* LayerMatrix();
  /// Gravity, the layer matrix and queriesHitTriggers back to their defaults.
  static void ResetSettings();

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = INFINITY,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
  /// Every collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
  /// A sphere swept along the ray; the first collider it touches. Colliders
  /// that overlap the sphere at its start are not reported.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
  /// Colliders touching or inside the sphere, in a stable order.
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
