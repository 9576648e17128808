/*
 * Keeps a Bullet simulation in step with Rigidbody, Collider and Joint components. Registering a
 * component only fills a slot record and raises dirty flags; Flush later turns the records into
 * Bullet objects, in the order owners, colliders, bodies, joints, since each stage needs the one
 * before. A component's slot_ is its index into the matching vector, and -1 means unregistered.
 * Records hold poses relative to the Rigidbody's transform (the pivot), while Bullet works about
 * the centre of mass, so BodyRec::com and comInv convert between the two.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// A body has to stay below both speeds, in units and radians per second, before Bullet lets it
// fall asleep.
constexpr float kLinearSleepSpeed = 0.1f;
constexpr float kAngularSleepSpeed = 0.12f;

// Bullet calls this for a new contact point on objects that carry CF_CUSTOM_MATERIAL_CALLBACK. The
// child index tells which collider of a compound was hit, so two colliders on one body can have
// different materials. If there is no current world or a collider can't be found, the friction and
// bounce Bullet already combined stay in place.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                    const btCollisionObjectWrapper* w1, int, int index1) {
  PhysicsWorld* world = PhysicsWorld::Current();
  if (!world) return false;
  const ColliderRec* a = world->ColliderOf(w0->getCollisionObject(), index0);
  const ColliderRec* b = world->ColliderOf(w1->getCollisionObject(), index1);
  if (!a || !b) return false;
  cp.m_combinedFriction = PhysicMaterial::Combine(a->material.friction, a->material.frictionCombine,
                                                  b->material.friction, b->material.frictionCombine);
  cp.m_combinedRestitution = PhysicMaterial::Combine(a->material.bounce, a->material.bounceCombine,
                                                     b->material.bounce, b->material.bounceCombine);
  return false;
}

// Hands Bullet's broadphase question to ShouldPair, so the pairing rules live in the world. It
// keeps only a reference, so the world must outlive it.
class OverlapFilter final : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ShouldPair(p0, p1);
  }

 private:
  const PhysicsWorld& world_;
};

// Builds the Bullet shape from dimensions that already include the object's scale. Sizes are
// raised to at least 1e-4 because a flattened or zero-scaled collider would otherwise give a
// degenerate shape. The caller owns the result and must keep it alive while a body, compound or
// collision object points to it.
std::unique_ptr<btCollisionShape> MakeShape(const Collider::ScaledShape& s) {
  switch (s.kind) {
    case Collider::Kind::Box: {
      btVector3 half(std::max(s.dims.x, 1e-4f), std::max(s.dims.y, 1e-4f), std::max(s.dims.z, 1e-4f));
      auto box = std::make_unique<btBoxShape>(half);
      // The margin lies inside the box; keep it small against thin boxes.
      box->setMargin(std::min(btScalar(0.04), half.minAxis() == 0 ? btScalar(0.04) : half[half.minAxis()] * btScalar(0.2)));
      return box;
    }
    case Collider::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.dims.x, 1e-4f));
    case Collider::Kind::Capsule: {
      float r = std::max(s.dims.x, 1e-4f);
      float half = s.dims.y;
      // A capsule without a straight part is just a sphere. Otherwise dims.y is half the straight
      // part: radius 0.5 and half 0.5 give a cylinder of height 1 and a total length of 2.
      if (half <= 1e-5f) return std::make_unique<btSphereShape>(r);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, 2 * half);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, 2 * half);
      return std::make_unique<btCapsuleShape>(r, 2 * half);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// Box dimensions are half extents, hence the factor 8: a unit cube has 0.5 on each axis and 8 *
// 0.125 = 1. A capsule is its cylinder plus one full sphere for the two caps. ComposeCompound uses
// the result as a weight.
float Volume(const Collider::ScaledShape& s) {
  constexpr float pi = 3.14159265f;
  switch (s.kind) {
    case Collider::Kind::Box: return 8.0f * s.dims.x * s.dims.y * s.dims.z;
    case Collider::Kind::Sphere: return 4.0f / 3.0f * pi * s.dims.x * s.dims.x * s.dims.x;
    case Collider::Kind::Capsule:
      return pi * s.dims.x * s.dims.x * (2.0f * s.dims.y) + 4.0f / 3.0f * pi * s.dims.x * s.dims.x * s.dims.x;
  }
  return 1.0f;
}

// Positions may differ by up to about 1e-6 units. The dot product is taken by absolute value
// because q and -q are the same rotation.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f && std::fabs(a.getRotation().dot(b.getRotation())) > 1 - 1e-7f;
}

// Builds a right-handed orthonormal frame with x along the joint axis and y as near to the
// secondary axis as a right angle allows. Axis (1,0,0) with secondary (0,1,0) gives z = (0,0,1)
// and y = (0,1,0), the identity. An axis that can't be normalized falls back to Math::Right.
btMatrix3x3 JointBasis(const Vector3& axis, const Vector3& secondary) {
  Vector3 x = Math::Normalized(axis);
  if (glm::dot(x, x) < 0.5f) x = Math::Right;
  Vector3 z = glm::cross(x, secondary);
  // A secondary axis parallel to x, or zero, gives no cross product to work with. Up replaces it
  // unless x itself points nearly up or down, where Forward is used instead.
  if (glm::dot(z, z) < 1e-10f) z = glm::cross(x, std::fabs(x.y) < 0.9f ? Math::Up : Math::Forward);
  z = glm::normalize(z);
  Vector3 y = glm::cross(z, x);
  // The constructor takes rows, so the three axes are interleaved to end up as columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bullet plumbing

void AppendDriveRows(const btTypedConstraint& c, const DriveRows& d, btTypedConstraint::btConstraintInfo2* info,
                     int firstRow) {
  // Adds d.count angular rows to a constraint, each a spring and damper about one axis of A's
  // frame that turns B towards the target. The error is the rotation still missing from B's frame
  // to A's frame times the target. Spring and damper become an impulse for this step, and the
  // solver is then allowed to use up to that impulse.
  const btRigidBody& A = c.getRigidBodyA();
  const btRigidBody& B = c.getRigidBodyB();
  btTransform fa = A.getCenterOfMassTransform() * d.frameA;
  btQuaternion qb = (B.getCenterOfMassTransform() * d.frameB).getRotation();
  btQuaternion err = (fa.getRotation() * d.target) * qb.inverse();
  // q and -q are the same rotation; a non-negative w picks the shorter way round.
  if (err.w() < 0) err = -err;
  btVector3 v(err.x(), err.y(), err.z());
  btScalar s = v.length();
  // Turns the quaternion into axis times angle. Its vector part has length sin(angle / 2), so the
  // angle is 2 * atan2(s, w); near zero that approaches 2 * v, which also avoids dividing by a
  // vanishing s.
  btVector3 e = s > btScalar(1e-7) ? v * (2 * btAtan2(s, err.w()) / s) : v * 2;
  btScalar h = 1 / info->fps;
  btVector3 relW = B.getAngularVelocity() - A.getAngularVelocity();
  const btMatrix3x3& basis = fa.getBasis();
  for (int i = 0; i < d.count; ++i) {
    btVector3 axis = basis.getColumn(i);
    // Bullet lays the rows out rowskip floats apart, so the offset has to be scaled by it.
    int r = (firstRow + i) * info->rowskip;
    for (int k = 0; k < 3; ++k) {
      info->m_J1angularAxis[r + k] = axis[k];
      info->m_J2angularAxis[r + k] = -axis[k];
    }
    btScalar ea = e.dot(axis);
    btScalar u = relW.dot(axis);
    // The row's impulse acts on A along +axis and on B along -axis.
    btScalar lambda = -h * (d.spring[i] * ea - d.damper[i] * u);
    // maxForce is a torque limit; times the step length it becomes the largest impulse the row may
    // give in one step.
    btScalar cap = d.maxForce[i] * h;
    lambda = btMax(-cap, btMin(cap, lambda));
    // Never drive past the target within one step: aim at the velocity that just reaches it.
    btScalar targetU = d.spring[i] > 0 ? ea * info->fps : 0;
    // The error is the wanted velocity of A relative to B, hence the minus sign. With a step of
    // 0.02, spring 100, no damper, error 0.1 and no motion, lambda is -0.2 and the target speed is
    // 0.1 * 50 = 5 rad/s. Without a spring the target speed is zero, so the row only brakes.
    info->m_constraintError[r] = -targetU;
    // One limit stays at zero, so the row can push only in lambda's direction. In the example
    // above the range is -0.2 to 0.
    info->m_lowerLimit[r] = btMin(btScalar(0), lambda);
    info->m_upperLimit[r] = btMax(btScalar(0), lambda);
    info->cfm[r] = 0;
  }
}

// ---------------------------------------------------------------------------
// Lifetime

PhysicsWorld::PhysicsWorld() {
  // Bullet keeps raw pointers to the configuration, dispatcher, broadphase, solver and filter, so
  // each is created before the world that uses it and has to outlive that world.
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<OverlapFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Sleeping and static objects keep their boxes; the ones we move are updated explicitly.
  world_->setForceUpdateAllAabbs(false);
  gravity_ = Physics::gravity();
  world_->setGravity(ToBt(gravity_));
  layerMatrix_ = Physics::LayerMatrix();
  // The contact callback is a single global in Bullet without a user pointer, so it finds its
  // world through current_. A world created later takes over both.
  gContactAddedCallback = &OnContactAdded;
  current_ = this;
}

// Takes everything apart in order of dependence: constraints refer to bodies, and bodies use the
// shapes held by collider records. Surviving components get slot_ = -1, so a later Unregister
// returns at once and doesn't index into cleared vectors.
PhysicsWorld::~PhysicsWorld() {
  for (auto& j : joints_) {
    RemoveJointConstraint(j);
    if (Joint* joint = j.joint.Get()) joint->slot_ = -1;
  }
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (!colliders_[i].live) continue;
    RemoveColliderObjects(static_cast<int>(i));
    if (Collider* c = colliders_[i].collider.Get()) c->slot_ = -1;
  }
  for (auto& b : bodies_) {
    if (!b.live) continue;
    RemoveBodyFromWorld(b);
    if (Rigidbody* rb = b.rb.Get()) rb->slot_ = -1;
  }
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
  world_.reset();
  // Cleared only if they still belong to this world, so a world that took over in the meantime
  // keeps its callback.
  if (gContactAddedCallback == &OnContactAdded) gContactAddedCallback = nullptr;
  if (current_ == this) current_ = nullptr;
}

// Only raises a flag; the Bullet objects stay until the destructor runs.
void PhysicsWorld::Shutdown() { shuttingDown_ = true; }

// Returns a slot with a fresh record: with 5, 2 and 7 free it returns 2, and with none free it
// appends. Appending can move the vector's storage, so references to its records must not be held
// across this call. The caller marks the record live.
template <class Rec>
int PhysicsWorld::Allocate(std::vector<Rec>& recs, std::vector<int>& free) {
  if (!free.empty()) {
    // Lowest free slot first, so the layout depends only on the order of events.
    auto it = std::min_element(free.begin(), free.end());
    int slot = *it;
    free.erase(it);
    recs[static_cast<std::size_t>(slot)] = Rec{};
    return slot;
  }
  recs.emplace_back();
  return static_cast<int>(recs.size()) - 1;
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsWorld::Register(Rigidbody& rb) {
  // Registering twice does nothing. The Bullet body isn't made here but in RebuildBody, so several
  // components can be registered before any of that work is done.
  if (rb.slot_ >= 0) return;
  int s = Allocate(bodies_, freeBodies_);
  BodyRec& b = bodies_[static_cast<std::size_t>(s)];
  b.live = true;
  b.rb = Ref<Rigidbody>(&rb);
  b.serial = nextSerial_++;
  rb.slot_ = s;
  writeOrder_.push_back(s);
  writeOrderChanged_ = true;
  // Colliders on this object or below it may now belong to this body, so owners must be worked out
  // again.
  structureDirty_ = ownersDirty_ = true;
}

// Removes a body but keeps its colliders registered; Flush gives them another owner or makes them
// static. slot_ is cleared first so that FindOwner no longer finds this body.
void PhysicsWorld::Unregister(Rigidbody& rb) {
  int s = rb.slot_;
  if (s < 0) return;
  rb.slot_ = -1;
  std::vector<PairState> exits;
  {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    if (b.body) {
      // Velocities go back to the component, where RebuildBody picks them up if the body is
      // registered again.
      rb.velocity_ = FromBt(b.body->getLinearVelocity());
      rb.angularVelocity_ = FromBt(b.body->getAngularVelocity());
    }
  }
  // Constraints hold references to the Bullet body, so they must go before it does.
  JointsOfBodyStale(s);
  BodyRec& b = bodies_[static_cast<std::size_t>(s)];
  std::vector<int> owned = b.solids;
  owned.insert(owned.end(), b.triggers.begin(), b.triggers.end());
  for (int c : owned) {
    // Exit events are gathered while the pair records still exist and are delivered last, when
    // slots and lists are consistent again.
    for (auto& p : RemovePairsOf(c)) exits.push_back(std::move(p));
    RemoveColliderObjects(c);
    ColliderRec& cr = colliders_[static_cast<std::size_t>(c)];
    cr.body = -1;
    cr.built = false;
    cr.childIndex = -1;
  }
  RemoveBodyFromWorld(b);
  // Resetting the record destroys the Bullet body, which is why it had to leave the world first.
  b = BodyRec{};
  freeBodies_.push_back(s);
  std::erase(writeOrder_, s);
  writeOrderChanged_ = true;
  structureDirty_ = ownersDirty_ = true;
  DeliverExits(exits);
}

void PhysicsWorld::Register(Collider& collider) {
  if (collider.slot_ >= 0) return;
  int s = Allocate(colliders_, freeColliders_);
  ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
  c.live = true;
  c.collider = Ref<Collider>(&collider);
  c.serial = nextSerial_++;
  collider.slot_ = s;
  structureDirty_ = ownersDirty_ = true;
}

// Order matters here: pairs go first, then the collider's own object, then its entries in the
// body's lists, and only after the body is rebuilt without the shape may the record that owns the
// shape be reset.
void PhysicsWorld::Unregister(Collider& collider) {
  int s = collider.slot_;
  if (s < 0) return;
  collider.slot_ = -1;
  std::vector<PairState> exits = RemovePairsOf(s);
  ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
  // Only a built collider is listed in its body's solids or triggers.
  int body = c.built ? c.body : -1;
  RemoveColliderObjects(s);
  if (body >= 0) {
    BodyRec& b = bodies_[static_cast<std::size_t>(body)];
    std::erase(b.solids, s);
    std::erase(b.triggers, s);
  }
  // The body's compound refers to this collider's shape: rebuild before the shape goes.
  if (body >= 0 && bodies_[static_cast<std::size_t>(body)].live) RebuildBody(body);
  colliders_[static_cast<std::size_t>(s)] = ColliderRec{};
  freeColliders_.push_back(s);
  structureDirty_ = true;
  DeliverExits(exits);
}

void PhysicsWorld::Register(Joint& joint) {
  if (joint.slot_ >= 0) return;
  int s = Allocate(joints_, freeJoints_);
  JointRec& j = joints_[static_cast<std::size_t>(s)];
  j.live = true;
  j.joint = Ref<Joint>(&joint);
  j.serial = nextSerial_++;
  joint.slot_ = s;
  structureDirty_ = true;
}

void PhysicsWorld::Unregister(Joint& joint) {
  int s = joint.slot_;
  if (s < 0) return;
  joint.slot_ = -1;
  RemoveJointConstraint(joints_[static_cast<std::size_t>(s)]);
  joints_[static_cast<std::size_t>(s)] = JointRec{};
  freeJoints_.push_back(s);
}

// Drops the constraint at once and forgets its frames, so the next build takes the bodies' current
// relative pose as the rest pose. JointsOfBodyStale differs in that it keeps the frames.
void PhysicsWorld::MarkJointStale(Joint& joint) {
  if (joint.slot_ < 0) return;
  JointRec& j = joints_[static_cast<std::size_t>(joint.slot_)];
  RemoveJointConstraint(j);
  j.pending = true;
  j.framesKnown = false;
  structureDirty_ = true;
}

// ---------------------------------------------------------------------------
// Structure

int PhysicsWorld::FindOwner(const Collider& collider) const {
  // Walks from the collider's own object up through its parents and returns the slot of the
  // nearest registered body, or -1 if there is none. Bodies without a slot are passed over, so a
  // collider whose own body is unregistered can belong to one further up.
  for (const GameObject* go = &collider.gameObject(); go; go = go->parentObject()) {
    for (auto& c : go->components()) {
      if (auto* rb = dynamic_cast<const Rigidbody*>(c.get()); rb && rb->slot_ >= 0) return rb->slot_;
    }
  }
  return -1;
}

// Brings the Bullet objects up to date with the records and costs almost nothing when no flag is
// set. Building colliders marks bodies dirty, and rebuilding bodies can make joints stale, so the
// loops can't be reordered.
void PhysicsWorld::Flush() {
  if (!structureDirty_) return;
  // Cleared before the work, because RebuildBody raises it again. That leads to one more pass on
  // the next call, which settles once no body is dirty.
  structureDirty_ = false;
  if (ownersDirty_) {
    ownersDirty_ = false;
    ReassignOwners();
  }
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i].live && !colliders_[i].built) BuildCollider(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    if (bodies_[i].live && bodies_[i].dirty) RebuildBody(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    JointRec& j = joints_[i];
    if (!j.live) continue;
    bool stale = j.pending;
    if (!stale && j.constraint) {
      // Constraint frames are relative to the centre of mass. A changed version means that centre
      // has moved since the constraint was built.
      stale = (j.bodyB >= 0 && bodies_[static_cast<std::size_t>(j.bodyB)].version != j.versionB) ||
              (j.bodyA >= 0 && bodies_[static_cast<std::size_t>(j.bodyA)].version != j.versionA);
    }
    if (stale) BuildJoint(static_cast<int>(i));
  }
}

void PhysicsWorld::ReassignOwners() {
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& c = colliders_[i];
    if (!c.live) continue;
    Collider* collider = c.collider.Get();
    if (!collider) continue;
    int owner = FindOwner(*collider);
    // A built collider that keeps its owner is left alone, so its object and pairs survive an
    // unrelated change.
    if (c.built && owner == c.body) continue;
    int slot = static_cast<int>(i);
    // Must run while c.body still names the old owner, since DetachCollider takes the slot out of
    // that body's lists.
    if (c.built) DetachCollider(slot);
    c.body = owner;
  }
}

// World pose of the shape's centre. The centre comes from Scaled and already includes the scale,
// so the transform adds only position and rotation.
btTransform PhysicsWorld::ColliderWorld(const ColliderRec& c, const Collider& collider) const {
  const Transform& t = collider.transform();
  return ToBt(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(c.settings.shape.center));
}

// Takes a snapshot of the component and makes its shape. A solid with a body gets no object of its
// own, because its shape becomes part of the body. A trigger with a body gets a kinematic object
// that follows it, and a collider without a body becomes a static object. c.body must already be
// settled by ReassignOwners.
void PhysicsWorld::BuildCollider(int slot) {
  ColliderRec& c = colliders_[static_cast<std::size_t>(slot)];
  Collider* collider = c.collider.Get();
  if (!collider) return;
  Transform& t = collider->transform();
  c.lossyScale = t.lossyScale();
  c.settings.isTrigger = collider->isTrigger;
  c.settings.shape = collider->Scaled(c.lossyScale);
  c.settings.material = collider->material;
  c.settings.layer = collider->gameObject().layer();
  c.material = {collider->material.dynamicFriction, collider->material.bounciness,
                collider->material.frictionCombine, collider->material.bounceCombine};
  c.trigger = collider->isTrigger;
  c.change = t.changeCount();
  c.shape = MakeShape(c.settings.shape);
  c.built = true;
  c.childIndex = -1;
  if (c.body >= 0 && !bodies_[static_cast<std::size_t>(c.body)].live) c.body = -1;
  if (c.body >= 0) {
    BodyRec& b = bodies_[static_cast<std::size_t>(c.body)];
    (c.trigger ? b.triggers : b.solids).push_back(slot);
    b.dirty = true;
    // RebuildBody adds the shape to the body later in the same Flush.
    if (!c.trigger) return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape.get());
  object->setUserIndex(slot);
  object->setUserIndex2(kColliderObject);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Triggers still produce contacts, but the solver doesn't push anything apart because of them.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c.body >= 0) {
    // Follows its body; kinematic so that Bullet treats it as moving.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    object->setActivationState(DISABLE_DEACTIVATION);
    Rigidbody* rb = bodies_[static_cast<std::size_t>(c.body)].rb.Get();
    const Transform& bt = rb->transform();
    // The trigger's pose relative to the body's pivot, not to its centre of mass.
    c.local = ToBt(bt.position(), bt.rotation()).inverse() * ColliderWorld(c, *collider);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  object->setCollisionFlags(flags);
  object->setWorldTransform(ColliderWorld(c, *collider));
  object->setInterpolationWorldTransform(object->getWorldTransform());
  c.object = std::move(object);
  AddColliderObject(c);
}

// Bullet's group argument carries the layer as one bit (layer 3 gives 8), and the mask argument
// carries pair flags. This works because OverlapFilter replaces Bullet's own group-and-mask test.
// Both are fixed when the object is added, so changing them means removing and adding it again.
void PhysicsWorld::AddColliderObject(ColliderRec& c) {
  int flags = kPairValid | (c.trigger ? kPairTrigger : 0) | (c.body >= 0 ? kPairHasBody : 0);
  c.object->setUserIndex3(c.body);
  world_->addCollisionObject(c.object.get(), static_cast<int>(1u << (c.settings.layer & 31)), flags);
}

// Undoes BuildCollider so that the next Flush builds the collider again. c.body is left as it is
// for the caller to replace.
void PhysicsWorld::DetachCollider(int slot) {
  ColliderRec& c = colliders_[static_cast<std::size_t>(slot)];
  RemoveColliderObjects(slot);
  if (c.body >= 0) {
    BodyRec& b = bodies_[static_cast<std::size_t>(c.body)];
    std::erase(b.solids, slot);
    std::erase(b.triggers, slot);
    b.dirty = true;
  }
  c.built = false;
}

// The world holds a raw pointer, so the object is removed before it is destroyed. For a solid on a
// body there is no object and nothing happens.
void PhysicsWorld::RemoveColliderObjects(int slot) {
  ColliderRec& c = colliders_[static_cast<std::size_t>(slot)];
  if (c.object) {
    world_->removeCollisionObject(c.object.get());
    c.object.reset();
  }
}

// Can be called repeatedly; the Bullet body itself stays alive and keeps its velocities.
void PhysicsWorld::RemoveBodyFromWorld(BodyRec& b) {
  if (b.body && b.inWorld) world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::AddBodyToWorld(int slot) {
  BodyRec& b = bodies_[static_cast<std::size_t>(slot)];
  if (!b.body || b.inWorld) return;
  // Without solids the body only has a placeholder shape, so it doesn't get kPairValid. The
  // kinematic state is written into these flags, so b.settings must be current before the call.
  int flags = (b.solids.empty() ? 0 : kPairValid) | kPairHasBody | (b.settings.isKinematic ? 0 : kPairDynamic);
  b.body->setUserIndex3(slot);
  world_->addRigidBody(b.body.get(), static_cast<int>(b.layerBits), flags);
  b.inWorld = true;
}

// Creates the Bullet body or gives an existing one a new shape, mass and pose, while keeping its
// velocities. The body is out of the world while its shape and settings change. The transform's
// current pose wins over the simulated one.
void PhysicsWorld::RebuildBody(int slot) {
  BodyRec& b = bodies_[static_cast<std::size_t>(slot)];
  Rigidbody* rb = b.rb.Get();
  if (!rb) return;
  b.dirty = false;
  btVector3 lin = ToBt(rb->velocity_), ang = ToBt(rb->angularVelocity_);
  // A live body has fresher velocities than the component, whose values serve only for the first
  // build.
  if (b.body) {
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
  }
  RemoveBodyFromWorld(b);
  const Transform& t = rb->transform();
  btTransform pivot = ToBt(t.position(), t.rotation());
  btTransform pivotInv = pivot.inverse();
  PlaceSolids(b, *rb, pivotInv);
  BodyShape shape = ComposeShape(b);
  bool comChanged = !SameTransform(shape.com, b.com);
  b.com = shape.com;
  b.comInv = shape.com.inverse();
  b.unitInertia = shape.inertia;
  if (!b.body) {
    // Mass 1 stands in until ApplySettings multiplies the unit-mass inertia by the real mass.
    // There is no motion state, so poses are set and read on the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.shape, shape.inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(slot);
    b.body->setUserIndex2(kBodyObject);
    b.body->setSleepingThresholds(kLinearSleepSpeed, kAngularSleepSpeed);
    // A new body counts as changed, so joints that refer to this slot are built against it.
    comChanged = true;
  } else {
    b.body->setCollisionShape(shape.shape);
  }
  // Bullet's body origin is the centre of mass: an unrotated pivot at height 2 with a centre of
  // mass 1 above it puts the body at height 3.
  btTransform wt = pivot * shape.com;
  b.body->setWorldTransform(wt);
  b.body->setInterpolationWorldTransform(wt);
  b.body->setLinearVelocity(lin);
  b.body->setAngularVelocity(ang);
  // Previous and current pose are made equal so that interpolation has no gap to sweep across.
  b.curPos = b.prevPos = t.position();
  b.curRot = b.prevRot = t.rotation();
  b.change = t.changeCount();
  b.depth = Depth(t);
  b.userPose = false;
  // Has to come before AddBodyToWorld, which reads the kinematic setting. Forced, because the
  // inertia may have changed even if the settings haven't.
  ApplySettings(slot, true);
  AddBodyToWorld(slot);
  b.body->activate(true);
  for (int s : b.triggers) {
    ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
    if (Collider* collider = c.collider.Get()) c.local = pivotInv * ColliderWorld(c, *collider);
  }
  // An unchanged centre of mass keeps existing joint constraints valid, so they aren't rebuilt.
  if (comChanged) {
    ++b.version;
    JointsOfBodyStale(slot);
  }
  structureDirty_ = true;  // joints check their bodies' versions
}

// Gives each solid its pose relative to the pivot and drops entries that are no longer live, built
// or attached to a component. ComposeShape relies on the cleaned list.
void PhysicsWorld::PlaceSolids(BodyRec& b, const Rigidbody& rb, const btTransform& pivotInv) {
  std::vector<int> solids;
  for (int s : b.solids) {
    ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
    Collider* collider = c.collider.Get();
    if (!c.live || !c.built || !collider) continue;
    c.onBodyObject = &collider->gameObject() == &rb.gameObject();
    if (c.onBodyObject) {
      // On the body's own object the offset is just the shape's centre; taking it directly avoids
      // rounding from a trip through world space.
      c.local = btTransform(btQuaternion::getIdentity(), ToBt(c.settings.shape.center));
    } else {
      c.local = pivotInv * ColliderWorld(c, *collider);
    }
    solids.push_back(s);
  }
  b.solids = solids;
}

// Returns the shape, centre of mass and inertia for a mass of 1. The old compound is destroyed
// here while the Bullet body may still point to it, so the body must be out of the world and get
// the new shape right after.
PhysicsWorld::BodyShape PhysicsWorld::ComposeShape(BodyRec& b) {
  b.compound.reset();
  b.layerBits = SolidLayerBits(b);
  BodyShape out;
  if (b.solids.size() == 1) {
    ColliderRec& c = colliders_[static_cast<std::size_t>(b.solids[0])];
    out.shape = c.shape.get();
    // A single shape needs no compound: its own centre and orientation become the body's mass
    // frame.
    out.com = c.local;
    c.childIndex = 0;
    out.shape->calculateLocalInertia(1, out.inertia);
  } else if (b.solids.size() > 1) {
    out = ComposeCompound(b);
  } else {
    // Bullet needs a shape even for a body without colliders. This sphere supplies a usable
    // inertia, 0.4 * 0.5 * 0.5 = 0.1 for mass 1.
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
    out.shape = b.placeholder.get();
    out.shape->calculateLocalInertia(1, out.inertia);
  }
  return out;
}

// One bit for each layer in use: solids on layers 0 and 3 give 1 | 8 = 9.
unsigned PhysicsWorld::SolidLayerBits(const BodyRec& b) const {
  unsigned bits = 0;
  for (int s : b.solids) bits |= 1u << (colliders_[static_cast<std::size_t>(s)].settings.layer & 31);
  return bits;
}

// Joins several solids as if they had the same density. The centre of mass is the average of their
// centres weighted by volume: volume 1 at x = 0 and volume 3 at x = 4 give x = 3. The small
// minimum volume avoids dividing by zero when all shapes are flat.
PhysicsWorld::BodyShape PhysicsWorld::ComposeCompound(BodyRec& b) {
  BodyShape out;
  float total = 0;
  btVector3 centre(0, 0, 0);
  for (int s : b.solids) {
    const ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
    float v = std::max(Volume(c.settings.shape), 1e-9f);
    centre += c.local.getOrigin() * v;
    total += v;
  }
  out.com.setOrigin(centre / total);
  btTransform comInv = out.com.inverse();
  b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRec& c = colliders_[static_cast<std::size_t>(b.solids[i])];
    // Children are placed relative to the centre of mass, because that is where Bullet puts the
    // body's origin.
    btTransform child = comInv * c.local;
    b.compound->addChildShape(child, c.shape.get());
    // Child i matches solids[i], so a contact's child index leads back to its collider.
    c.childIndex = static_cast<int>(i);
    // Parallel axes; the products of inertia are dropped (the tensor stays diagonal).
    float share = std::max(Volume(c.settings.shape), 1e-9f) / total;
    btVector3 local;
    c.shape->calculateLocalInertia(share, local);
    const btMatrix3x3& r = child.getBasis();
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    btVector3 d = child.getOrigin();
    // The child's inertia is turned into the body's axes as R * I * R^T, then moved away from its
    // centre. In the example above the shares 0.25 and 0.75 lie 3 and 1 from the centre and add
    // 0.25 * 9 + 0.75 * 1 = 3 about y and z. The shares add up to 1, so the result is for unit
    // mass.
    out.inertia += btVector3(rotated[0][0] + share * (d.y() * d.y() + d.z() * d.z()),
                             rotated[1][1] + share * (d.x() * d.x() + d.z() * d.z()),
                             rotated[2][2] + share * (d.x() * d.x() + d.y() * d.y()));
  }
  out.shape = b.compound.get();
  return out;
}

// The converted value depends on the step length, so dampingStep records the one it was computed
// for.
void PhysicsWorld::ApplyDamping(BodyRec& b, float dt) {
  if (!b.body || dt <= 0) return;
  auto convert = [dt](float drag) -> btScalar {
    if (drag <= 0) return 0;
    // Bullet scales velocities by (1 - d)^dt per step; match v *= 1 / (1 + drag * dt).
    double perStep = 1.0 / (1.0 + double(drag) * dt);
    // Solves (1 - d)^dt = perStep for d. With drag 1 and dt 0.02, perStep is 0.9804, its 50th
    // power is about 0.37, and d is about 0.63.
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(perStep, 1.0 / dt), 0.0, 1.0));
  };
  b.body->setDamping(convert(b.settings.drag), convert(b.settings.angularDrag));
  b.dampingStep = dt;
}

// Copies the component's settings to the Bullet body, with negative values raised to zero and the
// mass kept above zero. Record calls it on every access, so it returns early when nothing has
// changed. RebuildBody passes force because a new shape changes the inertia under equal settings.
void PhysicsWorld::ApplySettings(int slot, bool force) {
  BodyRec& b = bodies_[static_cast<std::size_t>(slot)];
  Rigidbody* rb = b.rb.Get();
  if (!rb || !b.body) return;
  RigidbodySettings s;
  s.mass = std::max(rb->mass, 1e-7f);
  s.drag = std::max(rb->drag, 0.0f);
  s.angularDrag = std::max(rb->angularDrag, 0.0f);
  s.maxAngularVelocity = std::max(rb->maxAngularVelocity, 0.0f);
  s.useGravity = rb->useGravity;
  s.isKinematic = rb->isKinematic;
  s.constraints = rb->constraints;
  if (!force && b.settingsKnown && s == b.settings) return;
  bool kinematicChanged = b.settingsKnown && s.isKinematic != b.settings.isKinematic;
  b.settings = s;
  b.settingsKnown = true;
  btRigidBody& body = *b.body;
  // Whether the body is dynamic is part of its pair flags, which are only set on insertion.
  bool reinsert = b.inWorld && (kinematicChanged || force);
  if (reinsert) RemoveBodyFromWorld(b);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (s.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    body.setMassProps(s.mass, b.unitInertia * s.mass);
  }
  // Must follow setMassProps, which marks a body of mass zero as static; this overwrites the mark,
  // so a kinematic body is only kinematic.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  if (kinematicChanged) {
    // Either way the body keeps its pose and starts at rest.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.clearForces();
  }
  int c = s.constraints;
  // A factor of 0 on an axis cancels the effect of forces and impulses along it. The angular
  // factors below do the same for rotation.
  body.setLinearFactor(btVector3((c & RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                 (c & RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                 (c & RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  body.setAngularFactor(btVector3((c & RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                  (c & RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                  (c & RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
  if (s.useGravity) {
    // The flag decides whether Bullet applies the world's gravity when the body is added, so it is
    // set before the body goes back in. setGravity uses the current mass and therefore comes after
    // setMassProps.
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity_));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // Before the first step there is no lastStep_, so the configured fixed step is used.
  ApplyDamping(b, lastStep_ > 0 ? lastStep_ : Time::fixedDeltaTime());
  if (reinsert) AddBodyToWorld(slot);
  body.activate(true);
}

// Counts the ancestors, so a root has depth 0 and its child 1.
int PhysicsWorld::Depth(const Transform& t) const {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// ---------------------------------------------------------------------------
// Joints

bool JointSettings::operator==(const JointSettings& o) const {
  // Exact comparison: any difference makes SyncJoints rebuild the constraint. Drive and spring
  // values aren't part of the settings, because SyncJoints refreshes them on the existing
  // constraint.
  return kind == o.kind && connected.Id() == o.connected.Id() && anchor == o.anchor && axis == o.axis &&
         secondary == o.secondary && connectedAnchor == o.connectedAnchor && autoConfigure == o.autoConfigure &&
         enableCollision == o.enableCollision && std::equal(motion, motion + 6, o.motion) &&
         linearLimit == o.linearLimit && lowX == o.lowX && highX == o.highX && limitY == o.limitY &&
         limitZ == o.limitZ && useLimits == o.useLimits && useMotor == o.useMotor &&
         motorVelocity == o.motorVelocity && motorForce == o.motorForce && freeSpin == o.freeSpin;
}

namespace {

enum JointKind { kConfigurable = 1, kFixed = 2, kHinge = 3 };

// Copies the settings that shape the constraint. Passing the kind from an earlier snapshot spares
// the dynamic_cast on each sync; 0 means the kind has to be found out. Whatever is neither
// configurable nor hinge is treated as fixed.
JointSettings Snapshot(const Joint& joint, int knownKind = 0) {
  JointSettings s;
  s.connected = joint.connectedBody;
  s.anchor = joint.anchor;
  s.axis = joint.axis;
  s.connectedAnchor = joint.connectedAnchor;
  s.autoConfigure = joint.autoConfigureConnectedAnchor;
  s.enableCollision = joint.enableCollision;
  const ConfigurableJoint* cj = knownKind == kConfigurable ? static_cast<const ConfigurableJoint*>(&joint)
                               : knownKind ? nullptr : dynamic_cast<const ConfigurableJoint*>(&joint);
  const HingeJoint* hj = knownKind == kHinge ? static_cast<const HingeJoint*>(&joint)
                         : knownKind ? nullptr : dynamic_cast<const HingeJoint*>(&joint);
  if (cj) {
    s.kind = kConfigurable;
    s.secondary = cj->secondaryAxis;
    s.motion[0] = static_cast<int>(cj->xMotion);
    s.motion[1] = static_cast<int>(cj->yMotion);
    s.motion[2] = static_cast<int>(cj->zMotion);
    s.motion[3] = static_cast<int>(cj->angularXMotion);
    s.motion[4] = static_cast<int>(cj->angularYMotion);
    s.motion[5] = static_cast<int>(cj->angularZMotion);
    s.linearLimit = cj->linearLimit.limit;
    s.lowX = cj->lowAngularXLimit.limit;
    s.highX = cj->highAngularXLimit.limit;
    s.limitY = cj->angularYLimit.limit;
    s.limitZ = cj->angularZLimit.limit;
  } else if (hj) {
    s.kind = kHinge;
    s.useLimits = hj->useLimits;
    s.lowX = hj->limits.min;
    s.highX = hj->limits.max;
    s.useMotor = hj->useMotor;
    s.motorVelocity = hj->motor.targetVelocity;
    s.motorForce = hj->motor.force;
    s.freeSpin = hj->motor.freeSpin;
  } else {
    s.kind = kFixed;
  }
  return s;
}

// Tells changes that move the joint's frames from those that only alter limits or the motor, which
// keep the rest pose. With autoConfigure on, connectedAnchor is ignored, because PlaceJointFrames
// writes it itself.
bool FramesDiffer(const JointSettings& a, const JointSettings& b) {
  return a.kind != b.kind || !(a.connected.Id() == b.connected.Id()) || a.anchor != b.anchor || a.axis != b.axis ||
         a.secondary != b.secondary || a.autoConfigure != b.autoConfigure ||
         (!a.autoConfigure && a.connectedAnchor != b.connectedAnchor);
}

// Bullet's hinge turns about its frame's z axis; ours about the joint's x axis.
const btMatrix3x3 kHingeFromJoint(0, 0, 1, 1, 0, 0, 0, 1, 0);

// Multiplying on the right turns about the frame's own x axis and leaves its origin in place.
btTransform RotateAboutX(const btTransform& frame, btScalar angle) {
  return frame * btTransform(btQuaternion(btVector3(1, 0, 0), angle));
}

constexpr btScalar kDeg = SIMD_PI / 180;

ConfigurableJointMotion Motion(const JointSettings& s, int axis) {
  return static_cast<ConfigurableJointMotion>(s.motion[axis]);
}

/// The Bullet constraint that stands for a joint, and the joint's range about its x axis.
struct ConstraintPlan {
  enum class Shape { Hinge, Cone, SixDof } shape = Shape::Hinge;
  // Angles in radians. mid and half describe the same range as a centre and a spread, for
  // constraints with symmetric limits.
  btScalar low = 0, high = 0, mid = 0, half = 0;
  // False lets the x axis turn freely. True with low and high at zero locks it.
  bool limited = true;
  int driveRows = 0;
};

// Picks the simplest constraint that can express the joint: a hinge when at most the x axis turns,
// a cone when a swing axis moves too, and six degrees of freedom as soon as one linear axis isn't
// locked. driveRows is the number of axes a drive can act on.
ConstraintPlan PlanConstraint(const JointSettings& s) {
  using Shape = ConstraintPlan::Shape;
  ConstraintPlan plan;
  if (s.kind == kFixed) {
    // A fixed joint is a hinge whose range keeps its default of zero width.
    plan.shape = Shape::Hinge;
  } else if (s.kind == kHinge) {
    plan.shape = Shape::Hinge;
    plan.limited = s.useLimits;
    plan.low = s.lowX * kDeg;
    plan.high = s.highX * kDeg;
    plan.driveRows = 1;
  } else {
    auto locked = [&](int axis) { return Motion(s, axis) == ConfigurableJointMotion::Locked; };
    bool linearLocked = locked(0) && locked(1) && locked(2);
    bool swingLocked = locked(4) && locked(5);
    if (!linearLocked) {
      plan.shape = Shape::SixDof;
      plan.driveRows = 3;
    } else if (swingLocked) {
      plan.shape = Shape::Hinge;
      plan.limited = Motion(s, 3) != ConfigurableJointMotion::Free;
      plan.driveRows = 1;
    } else {
      plan.shape = Shape::Cone;
      plan.driveRows = 3;
    }
    if (Motion(s, 3) == ConfigurableJointMotion::Limited) {
      plan.low = s.lowX * kDeg;
      plan.high = s.highX * kDeg;
    }
  }
  // Limits given in reverse are swapped. A range of -20 to 60 degrees gives mid 20 and half 40.
  if (plan.high < plan.low) std::swap(plan.low, plan.high);
  plan.mid = (plan.low + plan.high) / 2;
  plan.half = (plan.high - plan.low) / 2;
  return plan;
}

// The drive pointer leads into the constraint object, so it is valid only as long as that object
// lives.
struct BuiltConstraint {
  std::unique_ptr<btTypedConstraint> constraint;
  DriveRows* drive = nullptr;
};

// A's frame is turned by the middle of the range, so the limits become symmetric: for -20 to 60
// degrees it turns by 20 and the limit is 40 to either side. Symmetric limits come out the same
// although Bullet counts the angle the other way.
BuiltConstraint MakeHinge(const JointSettings& s, const ConstraintPlan& plan, btRigidBody& rbA, btRigidBody& rbB,
                          const btTransform& frameA, const btTransform& frameB, float stepLength) {
  btTransform ha = RotateAboutX(frameA, plan.limited ? plan.mid : 0);
  ha.setBasis(ha.getBasis() * kHingeFromJoint);
  btTransform hb = frameB;
  hb.setBasis(hb.getBasis() * kHingeFromJoint);
  auto hinge = std::make_unique<Driven<btHingeConstraint>>(rbA, rbB, ha, hb, false);
  if (plan.limited) {
    hinge->setLimit(-plan.half, plan.half);
  } else {
    // A lower limit above the upper one means no limit to Bullet.
    hinge->setLimit(1, -1);
  }
  if (s.kind == kHinge && s.useMotor) {
    // Bullet's hinge measures angles the other way round.
    hinge->enableAngularMotor(true, -s.motorVelocity * kDeg, s.motorForce * std::max(stepLength, 1e-4f));
  }
  DriveRows* drive = &hinge->drive;
  return {std::move(hinge), drive};
}

// Handles joints with locked position and at least one moving swing axis. Limited swings are held
// to at least 0.06 radians, about 3.4 degrees.
BuiltConstraint MakeCone(const JointSettings& s, const ConstraintPlan& plan, btRigidBody& rbA, btRigidBody& rbB,
                         const btTransform& frameA, const btTransform& frameB) {
  auto span = [&](int axis, float limitDegrees) -> btScalar {
    switch (Motion(s, axis)) {
      case ConfigurableJointMotion::Locked: return 0;
      case ConfigurableJointMotion::Limited: return std::max(btScalar(std::fabs(limitDegrees)) * kDeg, btScalar(0.06));
      case ConfigurableJointMotion::Free: return SIMD_PI;
    }
    return SIMD_PI;
  };
  btScalar twist = 0;
  btScalar twistMid = 0;
  if (Motion(s, 3) == ConfigurableJointMotion::Free) {
    // Twist stays within half a turn either way, so this span never restricts it.
    twist = SIMD_2_PI;
  } else if (Motion(s, 3) == ConfigurableJointMotion::Limited) {
    twist = plan.half;
    twistMid = plan.mid;
  }
  btScalar swingY = span(4, s.limitY), swingZ = span(5, s.limitZ);
  // One locked swing axis beside a moving one: the cone cannot be flat, keep it thin.
  if ((swingY == 0) != (swingZ == 0)) {
    if (swingY == 0) swingY = btScalar(0.06);
    if (swingZ == 0) swingZ = btScalar(0.06);
  }
  // Turning A's frame to the middle of the twist range lets one symmetric span cover uneven
  // limits.
  auto cone = std::make_unique<Driven<btConeTwistConstraint>>(rbA, rbB, RotateAboutX(frameA, twistMid), frameB);
  // Bullet's first span is the swing about z and the second about y, hence the order.
  cone->setLimit(swingZ, swingY, twist);
  DriveRows* drive = &cone->drive;
  return {std::move(cone), drive};
}

// Expresses each axis on its own as a lower and upper limit: equal values lock it, and a lower
// limit above the upper one frees it. Linear limits are the same in both directions.
BuiltConstraint MakeSixDof(const JointSettings& s, const ConstraintPlan& plan, btRigidBody& rbA, btRigidBody& rbB,
                           const btTransform& frameA, const btTransform& frameB) {
  auto dof = std::make_unique<Driven<btGeneric6DofSpring2Constraint>>(rbA, rbB, frameA, frameB, RO_XYZ);
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    switch (Motion(s, i)) {
      case ConfigurableJointMotion::Locked: lo[i] = hi[i] = 0; break;
      case ConfigurableJointMotion::Limited: lo[i] = -s.linearLimit; hi[i] = s.linearLimit; break;
      case ConfigurableJointMotion::Free: lo[i] = 1; hi[i] = -1; break;
    }
  }
  dof->setLinearLowerLimit(lo);
  dof->setLinearUpperLimit(hi);
  btScalar angLimit[3] = {0, s.limitY * kDeg, s.limitZ * kDeg};
  // lo and hi are used again for the angles. Only x can have an uneven range, taken from the plan;
  // y and z swing equally far to both sides.
  for (int i = 0; i < 3; ++i) {
    switch (Motion(s, 3 + i)) {
      case ConfigurableJointMotion::Locked: lo[i] = hi[i] = 0; break;
      case ConfigurableJointMotion::Limited:
        if (i == 0) {
          lo[i] = plan.low;
          hi[i] = plan.high;
        } else {
          lo[i] = -std::fabs(angLimit[i]);
          hi[i] = std::fabs(angLimit[i]);
        }
        break;
      case ConfigurableJointMotion::Free: lo[i] = 1; hi[i] = -1; break;
    }
  }
  dof->setAngularLowerLimit(lo);
  dof->setAngularUpperLimit(hi);
  DriveRows* drive = &dof->drive;
  return {std::move(dof), drive};
}

}  // namespace

// The drive lives inside the constraint, so its pointer is cleared together with it. Calling this
// without a constraint is harmless.
void PhysicsWorld::RemoveJointConstraint(JointRec& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.drive = nullptr;
}

// Drops the constraints on this body and queues them for rebuilding. framesKnown is kept, so a
// joint returns with its old rest pose even if the bodies have moved apart since.
void PhysicsWorld::JointsOfBodyStale(int bodySlot) {
  for (auto& j : joints_) {
    if (!j.live || (j.bodyA != bodySlot && j.bodyB != bodySlot)) continue;
    RemoveJointConstraint(j);
    j.pending = true;
    structureDirty_ = true;
  }
}

// Builds the constraint between the joint's own body (B) and the connected one (A), or the world
// if none is connected. pending is set first, so each early return leaves the joint waiting for a
// later Flush.
void PhysicsWorld::BuildJoint(int slot) {
  JointRec& j = joints_[static_cast<std::size_t>(slot)];
  Joint* joint = j.joint.Get();
  RemoveJointConstraint(j);
  j.pending = true;
  if (!joint) return;
  Rigidbody* own = joint->GetComponent<Rigidbody>();
  if (!own || own->slot_ < 0 || !bodies_[static_cast<std::size_t>(own->slot_)].body) {
    if (!own && !j.loggedMissingBody) {
      Log::Error("Joint on " + joint->gameObject().name() + " has no Rigidbody on its object");
      // Remembered so that repeated attempts report the problem only once.
      j.loggedMissingBody = true;
    }
    return;
  }
  Rigidbody* connected = joint->connectedBody.Get();
  int a = -1;
  if (connected) {
    if (connected->slot_ < 0 || !bodies_[static_cast<std::size_t>(connected->slot_)].body) return;  // waits for it
    a = connected->slot_;
    // A joint connected to its own body is attached to the world instead.
    if (a == own->slot_) a = -1;
  }
  int bslot = own->slot_;
  JointSettings s = Snapshot(*joint);
  // Known frames survive a rebuild unless a setting that shapes them or the connected body has
  // changed.
  if (j.framesKnown && (FramesDiffer(s, j.settings) || j.bodyA != a)) j.framesKnown = false;
  j.settings = s;
  j.kind = s.kind;
  j.bodyA = a;
  j.bodyB = bslot;
  BodyRec& B = bodies_[static_cast<std::size_t>(bslot)];
  BodyRec* A = a >= 0 ? &bodies_[static_cast<std::size_t>(a)] : nullptr;
  if (!j.framesKnown) PlaceJointFrames(j, *joint, *own, A ? connected : nullptr, B, A);
  // The stored frames are relative to the pivots; Bullet wants them relative to the centres of
  // mass. The world side needs no conversion.
  btTransform frameB = B.comInv * j.pivotFrameB;
  btTransform frameA = A ? A->comInv * j.pivotFrameA : j.pivotFrameA;
  btRigidBody& rbB = *B.body;
  btRigidBody& rbA = A ? *A->body : btTypedConstraint::getFixedBody();

  const ConstraintPlan plan = PlanConstraint(s);
  BuiltConstraint built;
  switch (plan.shape) {
    case ConstraintPlan::Shape::Hinge: built = MakeHinge(s, plan, rbA, rbB, frameA, frameB, lastStep_); break;
    case ConstraintPlan::Shape::Cone: built = MakeCone(s, plan, rbA, rbB, frameA, frameB); break;
    case ConstraintPlan::Shape::SixDof: built = MakeSixDof(s, plan, rbA, rbB, frameA, frameB); break;
  }
  DriveRows* drive = built.drive;
  j.constraint = std::move(built.constraint);
  drive->frameA = frameA;
  drive->frameB = frameB;
  // No drive rows are active until SyncJoints fills in the drive.
  drive->count = 0;
  j.drive = drive;
  j.driveRows = plan.driveRows;
  j.constraint->setUserConstraintId(slot);
  world_->addConstraint(j.constraint.get(), !s.enableCollision);
  // Flush compares these versions to notice a moved centre of mass.
  j.versionA = A ? A->version : -1;
  j.versionB = B.version;
  j.pending = false;
  // A sleeping body wouldn't react to the new constraint.
  rbB.activate(true);
  if (A) A->body->activate(true);
}

// Fixes the joint's rest pose from where the bodies are now. B's frame comes from the axis and the
// scaled anchor, and the same world frame is then expressed relative to A. With B unrotated at
// height 2, anchor (0,1,0), scale 1 and no connected body, A's frame lies at height 3 in the
// world.
void PhysicsWorld::PlaceJointFrames(JointRec& j, Joint& joint, const Rigidbody& own, const Rigidbody* connected,
                                    const BodyRec& B, const BodyRec* A) {
  const JointSettings& s = j.settings;
  btTransform pivotB = PivotPose(B);
  Vector3 scaleB = own.transform().lossyScale();
  j.pivotFrameB = btTransform(JointBasis(s.axis, s.kind == kConfigurable ? s.secondary : Vector3(0, 1, 0)),
                              ToBt(joint.anchor * scaleB));
  btTransform world = pivotB * j.pivotFrameB;
  btTransform pivotA = A ? PivotPose(*A) : btTransform::getIdentity();
  j.pivotFrameA = pivotA.inverse() * world;
  Vector3 scaleA = connected ? connected->transform().lossyScale() : Vector3(1.0f);
  if (joint.autoConfigureConnectedAnchor) {
    Vector3 o = FromBt(j.pivotFrameA.getOrigin());
    // Undoes A's scale, including its sign: an offset of 4 at scale -2 becomes -2, and -2 * -2
    // gives 4 again. The small minimum avoids dividing by zero.
    joint.connectedAnchor = o / glm::max(glm::abs(scaleA), Vector3(1e-8f)) * glm::sign(scaleA);
    // Stored in the snapshot as well, so SyncJoints doesn't take this write for a change by the
    // user.
    j.settings.connectedAnchor = joint.connectedAnchor;
  } else {
    // Only the position is replaced; the orientation still comes from the current poses. If the
    // anchors don't meet, the constraint pulls them together.
    j.pivotFrameA.setOrigin(ToBt(joint.connectedAnchor * scaleA));
  }
  j.framesKnown = true;
}

// Carries component changes over to existing constraints. A changed setting rebuilds the
// constraint, while drive values are rewritten on each call without a rebuild. Joints without a
// constraint are left to Flush.
void PhysicsWorld::SyncJoints() {
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    JointRec& j = joints_[i];
    if (!j.live) continue;
    Joint* joint = j.joint.Get();
    if (!joint) continue;
    if (j.constraint) {
      JointSettings s = Snapshot(*joint, j.kind);
      if (!(s == j.settings)) {
        if (FramesDiffer(s, j.settings)) j.framesKnown = false;
        BuildJoint(static_cast<int>(i));
      }
    }
    // BuildJoint may have given up and left no constraint. If it succeeded, the drive is a new
    // object, so it is fetched only now.
    if (!j.constraint || !j.drive) continue;
    DriveRows& d = *j.drive;
    // Starting from zero rows switches off a drive that has been disabled since the last call.
    d.count = 0;
    auto set = [&d](int row, const JointDrive& drive) {
      d.spring[row] = std::max(drive.positionSpring, 0.0f);
      d.damper[row] = std::max(drive.positionDamper, 0.0f);
      d.maxForce[row] = std::max(drive.maximumForce, 0.0f);
    };
    if (j.kind == kConfigurable) {
      auto* cj = static_cast<ConfigurableJoint*>(joint);
      if (cj->rotationDriveMode == RotationDriveMode::Slerp) {
        for (int r = 0; r < 3; ++r) set(r, cj->slerpDrive);
      } else {
        set(0, cj->angularXDrive);
        set(1, cj->angularYZDrive);
        set(2, cj->angularYZDrive);
      }
      bool active = false;
      // Only the rows this constraint can use count, so a hinge-shaped joint ignores the y and z
      // drives. With no spring or damper on them, the drive adds no rows at all.
      for (int r = 0; r < j.driveRows; ++r) active = active || d.spring[r] > 0 || d.damper[r] > 0;
      if (active) {
        d.count = j.driveRows;
        // AppendDriveRows applies the target to A's frame, for which the component's rotation has
        // to be inverted.
        d.target = ToBt(glm::inverse(glm::normalize(cj->targetRotation)));
      }
    } else if (j.kind == kHinge) {
      auto* hj = static_cast<HingeJoint*>(joint);
      if (hj->useSpring && (hj->spring.spring > 0 || hj->spring.damper > 0)) {
        d.spring[0] = std::max(hj->spring.spring, 0.0f);
        d.damper[0] = std::max(hj->spring.damper, 0.0f);
        // A hinge spring has no force limit of its own, so the largest float stands for none.
        d.maxForce[0] = std::numeric_limits<float>::max();
        d.target = btQuaternion(btVector3(1, 0, 0), hj->spring.targetPosition * kDeg);
        d.count = 1;
      }
    }
  }
}

// Returns null for an unregistered joint and for one still waiting for its constraint. It doesn't
// flush.
const JointRec* PhysicsWorld::Record(const Joint& joint) const {
  if (joint.slot_ < 0) return nullptr;
  const JointRec& j = joints_[static_cast<std::size_t>(joint.slot_)];
  return j.constraint ? &j : nullptr;
}

// Gives both joint frames in world space: restA is where the connected side holds the joint, and
// frameB is where the joint's own body has it now. Their difference is the joint's current
// displacement. Without a connected body, A's stored frame is already in world space and its
// velocity is zero. On false the outputs are left untouched.
bool PhysicsWorld::JointFrames(const Joint& joint, btTransform& restA, btTransform& frameB, btVector3& wA,
                               btVector3& wB) const {
  const JointRec* j = Record(joint);
  if (!j) return false;
  const BodyRec& B = bodies_[static_cast<std::size_t>(j->bodyB)];
  frameB = PivotPose(B) * j->pivotFrameB;
  wB = B.body->getAngularVelocity();
  if (j->bodyA >= 0) {
    const BodyRec& A = bodies_[static_cast<std::size_t>(j->bodyA)];
    restA = PivotPose(A) * j->pivotFrameA;
    wA = A.body->getAngularVelocity();
  } else {
    restA = j->pivotFrameA;
    wA = btVector3(0, 0, 0);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Components' view

BodyRec* PhysicsWorld::Record(const Rigidbody& rb) {
  // Flushes pending structure and settings first, so callers see a body that matches its
  // component. The pointer goes into bodies_ and may become invalid when another body is
  // registered, so it shouldn't be kept.
  if (rb.slot_ < 0) return nullptr;
  Flush();
  BodyRec& b = bodies_[static_cast<std::size_t>(rb.slot_)];
  if (!b.body) return nullptr;
  ApplySettings(rb.slot_, false);
  return &b;
}

btRigidBody* PhysicsWorld::Ready(const Rigidbody& rb) {
  BodyRec* b = Record(rb);
  return b ? b->body.get() : nullptr;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider) const {
  if (collider.slot_ < 0) return nullptr;
  const ColliderRec& c = colliders_[static_cast<std::size_t>(collider.slot_)];
  // An unbuilt collider may still name an old owner or none, so the hierarchy is searched instead.
  int owner = c.built ? c.body : FindOwner(collider);
  return owner >= 0 ? bodies_[static_cast<std::size_t>(owner)].rb.Get() : nullptr;
}

// Moves the body without a sweep: the interpolation poses are set to the new place and a waiting
// move target is dropped. Velocities are kept. b.body must exist.
void PhysicsWorld::Teleport(BodyRec& b, const Vector3& position, const Quaternion& rotation) {
  btTransform wt = ToBt(position, rotation) * b.com;
  b.body->setWorldTransform(wt);
  b.body->setInterpolationWorldTransform(wt);
  b.body->activate(true);
  b.prevPos = b.curPos = position;
  b.prevRot = b.curRot = rotation;
  b.userPose = false;
  b.hasMove = false;
}

void PhysicsWorld::TeleportFromTransform(const Rigidbody& rb) {
  BodyRec* b = Record(rb);
  if (!b) return;
  const Transform& t = rb.transform();
  Teleport(*b, t.position(), t.rotation());
  // Notes which transform change this pose came from, so the same change can be recognised as
  // already taken over.
  b->change = t.changeCount();
}

// Either pointer may be null to leave that part alone. The first call starts from the current pose
// and later ones add to it, so separate position and rotation calls combine into one move. The
// target waits in the record, and Teleport cancels it.
void PhysicsWorld::SetMoveTarget(const Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
  BodyRec* b = Record(rb);
  if (!b) return;
  if (!b->hasMove) b->moveTarget = PivotPose(*b);
  if (position) b->moveTarget.setOrigin(ToBt(*position));
  if (rotation) b->moveTarget.setRotation(ToBt(glm::normalize(*rotation)));
  b->hasMove = true;
  b->body->activate(true);
}

// Counts bodies that are actually in the Bullet world, so one that is registered but not yet built
// is left out.
int PhysicsWorld::bodyCount() const {
  return static_cast<int>(std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b.live && b.inWorld; }));
}

// Triggers without a body count as well, since they too are built as static objects.
int PhysicsWorld::staticColliderCount() const {
  return static_cast<int>(std::count_if(colliders_.begin(), colliders_.end(),
                                        [](auto& c) { return c.live && c.built && c.body < 0; }));
}

}  // namespace engine
