// Ray, sphere-sweep and overlap queries against the physics world.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// The default maxDistance is INFINITY, which would give the ray no finite end point. Longer
// queries are cut to this length, so nothing beyond it is reported.
constexpr float kMaxQueryDistance = 1.0e5f;

bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

}  // namespace

// Works in two stages. With objectOnly it is a cheap filter before the shape test, where a body
// passes if any of its layer bits is in the mask. Without it, the collider behind childIndex is
// tested for trigger state and its own layer, since the colliders of one body may differ in both.
// colliderSlot is written only on full acceptance.
bool PhysicsWorld::QueryAccepts(const btCollisionObject* object, int childIndex, int layerMask, bool triggers,
                                bool objectOnly, int* colliderSlot) const {
  if (!object) return false;
  int slot = object->getUserIndex();
  if (object->getUserIndex2() == kBodyObject) {
    if (slot < 0 || slot >= static_cast<int>(bodies_.size())) return false;
    const BodyRec& b = bodies_[static_cast<std::size_t>(slot)];
    if (!b.live || b.solids.empty()) return false;
    if (objectOnly) return (b.layerBits & static_cast<unsigned>(layerMask)) != 0;
  } else if (object->getUserIndex2() != kColliderObject) {
    return false;
  }
  const ColliderRec* c = ColliderOf(object, childIndex);
  if (!c || !c->built) return false;
  if (c->trigger && !triggers) return false;
  // The & 31 keeps the shift within the 32 bits of the mask.
  if ((static_cast<unsigned>(layerMask) & (1u << (c->settings.layer & 31))) == 0) return false;
  // The subtraction needs ColliderOf to return a pointer into colliders_.
  if (colliderSlot) *colliderSlot = static_cast<int>(c - colliders_.data());
  return true;
}

void PhysicsWorld::FillHit(RaycastHit& hit, int colliderSlot) const {
  const ColliderRec& c = colliders_[static_cast<std::size_t>(colliderSlot)];
  hit.collider = c.collider;
  hit.rigidbody = nullptr;
  Collider* collider = c.collider.Get();
  // A collider with a body reports the body's transform, not its own. If the handle no longer
  // resolves, the transform is left as it was, so callers pass in a fresh hit.
  if (c.body >= 0) {
    hit.rigidbody = bodies_[static_cast<std::size_t>(c.body)].rb;
    if (Rigidbody* rb = hit.rigidbody.Get()) hit.transform = Ref<Transform>(&rb->transform());
  } else if (collider) {
    hit.transform = Ref<Transform>(&collider->transform());
  }
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction query, RaycastHit* closest, std::vector<RaycastHit>* all) {
  // Flush runs before the ray test so that colliders and bodies added since the last step can be
  // found.
  Flush();
  Vector3 dir = Math::Normalized(direction);
  // A unit vector has a dot product of 1, so a result below 0.5 means the direction had no usable
  // length. The negated comparison also turns away a NaN distance.
  if (glm::dot(dir, dir) < 0.5f || !(maxDistance > 0)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  struct Found {
    float fraction;
    int slot;
    btVector3 normal;
  };
  struct Callback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    int mask;
    bool triggers;
    bool keepAll;
    std::vector<Found> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world->QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1, mask, triggers, true, nullptr);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // For a compound shape Bullet passes the child's index in m_triangleIndex; a single shape
      // has no such info and gets -1.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      int slot = -1;
      // Returning the unchanged fraction makes a rejected collider transparent: the ray goes on to
      // what lies behind it.
      if (!world->QueryAccepts(r.m_collisionObject, child, mask, triggers, false, &slot)) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (keepAll) {
        found.push_back({static_cast<float>(r.m_hitFraction), slot, n});
        // The ray is not shortened here, so farther colliders are still reported. In closest mode
        // below, each hit clips the ray and replaces the one before.
        return m_closestHitFraction;
      }
      found.assign(1, {static_cast<float>(r.m_hitFraction), slot, n});
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = HitsTriggers(query);
  cb.keepAll = all != nullptr;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  world_->rayTest(from, to, cb);
  if (cb.found.empty()) return false;
  // Bullet reports hits in no particular order. Equal distances are settled by serial, which keeps
  // the result repeatable.
  std::stable_sort(cb.found.begin(), cb.found.end(), [this](const Found& a, const Found& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return colliders_[static_cast<std::size_t>(a.slot)].serial < colliders_[static_cast<std::size_t>(b.slot)].serial;
  });
  auto make = [&](const Found& f) {
    RaycastHit hit;
    // The fraction refers to the clamped length: 0.25 of a 20 unit ray is a distance of 5.
    hit.distance = f.fraction * length;
    hit.point = origin + dir * hit.distance;
    btVector3 n = f.normal;
    if (n.length2() > 0) n.normalize();
    hit.normal = FromBt(n);
    FillHit(hit, f.slot);
    return hit;
  };
  if (closest) *closest = make(cb.found.front());
  if (all) {
    for (const Found& f : cb.found) all->push_back(make(f));
  }
  return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              int layerMask, QueryTriggerInteraction query, RaycastHit& hit) {
  Flush();
  Vector3 dir = Math::Normalized(direction);
  if (glm::dot(dir, dir) < 0.5f || !(maxDistance > 0) || !(radius > 0)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  struct Callback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world;
    int mask;
    bool triggers;
    int slot = -1;
    btVector3 point, normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world->QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1, mask, triggers, true, nullptr);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      // Skipping the hit without shortening the sweep lets colliders farther along still be found.
      if (r.m_hitFraction <= 0) return m_closestHitFraction;  // overlapping at the start
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      int found = -1;
      if (!world->QueryAccepts(r.m_hitCollisionObject, child, mask, triggers, false, &found)) return m_closestHitFraction;
      // Hits may arrive out of order, so a farther one must not replace a nearer one; on a tie the
      // first stays.
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      slot = found;
      // Despite its name, Bullet gives this point in world space, so unlike the normal it needs no
      // conversion.
      point = r.m_hitPointLocal;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = HitsTriggers(query);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  world_->convexSweepTest(&sphere, from, to, cb, 0);
  if (cb.slot < 0) return false;
  // Cleared only after a hit is certain: a miss leaves the caller's value alone, and FillHit may
  // leave the transform unset.
  hit = RaycastHit{};
  // This is how far the centre travelled, while point lies on the surface: a sphere of radius 0.5
  // sent straight at a wall 10 away gives distance 9.5.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = FromBt(cb.point);
  btVector3 n = cb.normal;
  if (n.length2() > 0) n.normalize();
  hit.normal = FromBt(n);
  FillHit(hit, cb.slot);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                                   QueryTriggerInteraction query) {
  Flush();
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  btSphereShape sphere(radius);
  // The probe is never added to the world, so it needs no removal and its stack-held shape only
  // has to outlive contactTest.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::vector<int> slots;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world->QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1, mask, triggers, true, nullptr);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // Bullet may also report points that are close but still apart; only touching or overlapping
      // ones count.
      if (cp.getDistance() > 0) return 0;
      // The probe can be on either side of the contact, and the child index must come from the
      // other side.
      bool probeFirst = w0->getCollisionObject() == probe;
      const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      int child = probeFirst ? index1 : index0;
      int slot = -1;
      if (world->QueryAccepts(other, child, mask, triggers, false, &slot)) slots.push_back(slot);
      return 0;
    }
  } cb;
  cb.world = this;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = HitsTriggers(query);
  world_->contactTest(&probe, cb);
  // A collider appears once per contact point. Sorting by serial fixes the order and puts repeats
  // side by side, as unique requires: slots 7, 3, 7 with serials 1, 2, 1 become 7, 7, 3 and then
  // 7, 3.
  std::sort(cb.slots.begin(), cb.slots.end(), [this](int a, int b) {
    return colliders_[static_cast<std::size_t>(a)].serial < colliders_[static_cast<std::size_t>(b)].serial;
  });
  cb.slots.erase(std::unique(cb.slots.begin(), cb.slots.end()), cb.slots.end());
  for (int s : cb.slots) {
    // Handles that no longer resolve are dropped, so the list holds no null pointers.
    if (Collider* c = colliders_[static_cast<std::size_t>(s)].collider.Get()) out.push_back(c);
  }
  return out;
}

}  // namespace engine
