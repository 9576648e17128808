// The per-step half of the physics world: picking up changes, stepping,
// writing poses back, contacts and their messages.
#include <algorithm>
#include <cmath>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Separation below which two solid colliders start touching; once touching they
// stay so while Bullet keeps any contact point, so resting contacts do not flicker.
constexpr float kContactOffset = 0.01f;

// Order does not matter: (7, 3) and (3, 7) both give 3 in the high half and 7 in the low half.
// GatherHits passes serials, not slots, and the lower serial is also the one that becomes side a
// of the pair.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

// An inactive object counts as having no receiver, whatever its components declare. Used to avoid
// building and sending messages nobody would handle.
bool HasReceiver(const GameObject& go, CallbackBits bit) {
  if (!go.activeInHierarchy()) return false;
  for (auto& c : go.components()) {
    if (c->declaredCallbacks() & bit) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Filtering

const ColliderRec* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
  // The second user index says which table the first one points into: colliders_ for a collider's
  // own object, bodies_ for a rigid body. A slot outside its table or a record that is no longer
  // live gives null, so callers must check the result.
  if (!object) return nullptr;
  int slot = object->getUserIndex();
  if (object->getUserIndex2() == kColliderObject) {
    if (slot < 0 || slot >= static_cast<int>(colliders_.size())) return nullptr;
    const ColliderRec& c = colliders_[static_cast<std::size_t>(slot)];
    return c.live ? &c : nullptr;
  }
  if (object->getUserIndex2() != kBodyObject || slot < 0 || slot >= static_cast<int>(bodies_.size())) return nullptr;
  const BodyRec& b = bodies_[static_cast<std::size_t>(slot)];
  if (!b.live || b.solids.empty()) return nullptr;
  // A body with one solid ignores the child index. With several, the index picks from b.solids, so
  // that list has to stay in the order of the compound's children; a negative or too large index
  // falls back to the first solid.
  int index = b.solids.size() == 1 || childIndex < 0 || childIndex >= static_cast<int>(b.solids.size()) ? 0 : childIndex;
  return &colliders_[static_cast<std::size_t>(b.solids[static_cast<std::size_t>(index)])];
}

// The proxy's two filter fields are used in their own way here: the mask holds the kPair flags and
// the group holds layer bits. The cheap flag tests come first, then the owning bodies, then the
// layers.
bool PhysicsWorld::ShouldPair(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) const {
  int f0 = p0->m_collisionFilterMask, f1 = p1->m_collisionFilterMask;
  if (!(f0 & kPairValid) || !(f1 & kPairValid)) return false;
  int any = f0 | f1;
  // A trigger pair needs a body on at least one side, though it may be kinematic. A pair of solids
  // needs at least one dynamic side.
  if (any & kPairTrigger) {
    if (!(any & kPairHasBody)) return false;
  } else if (!(any & kPairDynamic)) {
    return false;  // static or kinematic on both sides
  }
  int owner = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
  int other = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
  // The third user index is the slot of the owning body, negative when there is none. Two objects
  // of the same body must not collide with each other, for instance a trigger and the solids it
  // travels with.
  if (owner >= 0 && owner == other) return false;
  if (owner >= 0 && other >= 0 &&
      Physics::IgnoresPair(bodies_[static_cast<std::size_t>(owner)].rb.Id(), bodies_[static_cast<std::size_t>(other)].rb.Id())) {
    return false;
  }
  auto l0 = static_cast<unsigned>(p0->m_collisionFilterGroup), l1 = static_cast<unsigned>(p1->m_collisionFilterGroup);
  // A body carries the layers of several solids at once, so each set bit is tried: with l0 = 0b101
  // the loop reads rows 0 and 2, as bits &= bits - 1 clears the lowest bit each round. One allowed
  // combination is enough. Rows are read from p0's side alone, which relies on a symmetric matrix.
  for (unsigned bits = l0; bits; bits &= bits - 1) {
    if (layerMatrix_[__builtin_ctz(bits)] & l1) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Before the step

void PhysicsWorld::PollColliders() {
  // Compares each built collider with the settings recorded for it and applies the cheapest update
  // that covers the difference. The loop goes by index because Unbuild can run scripts through
  // exit messages; c is not touched again after that call.
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& c = colliders_[i];
    if (!c.live || !c.built) continue;
    Collider* collider = c.collider.Get();
    if (!collider) continue;
    const Transform& t = collider->transform();
    bool moved = t.changeCount() != c.change;
    if (moved) {
      c.change = t.changeCount();
      c.lossyScale = t.lossyScale();
      // Reparenting can put the collider under another body. The change is just flagged here; the
      // Flush that Step runs after this poll acts on it.
      if (FindOwner(*collider) != c.body) {
        structureDirty_ = ownersDirty_ = true;
        continue;
      }
    }
    // The scale comes from the record, refreshed above when the change count moved, so an unmoved
    // collider does not pay for a new lossyScale.
    ColliderSettings now{collider->isTrigger, collider->Scaled(c.lossyScale), collider->material,
                         collider->gameObject().layer()};
    if (!(now == c.settings)) {
      // A new shape or a switch between solid and trigger cannot be patched in place, so the
      // collider is taken down and structureDirty_ leaves the rebuilding to Flush. Material and
      // layer changes below keep the shape.
      if (now.isTrigger != c.settings.isTrigger || !(now.shape == c.settings.shape)) {
        Unbuild(static_cast<int>(i));
        continue;
      }
      if (!(now.material == c.settings.material)) {
        c.material = {now.material.dynamicFriction, now.material.bounciness, now.material.frictionCombine,
                      now.material.bounceCombine};
        // Asleep, the body would rest on the old material: its contacts take
        // their friction anew only in the steps it is awake.
        if (c.body >= 0) {
          if (btRigidBody* body = bodies_[static_cast<std::size_t>(c.body)].body.get()) body->activate(true);
        }
      }
      if (now.layer != c.settings.layer) MoveToLayer(c, now.layer);
      c.settings = now;
    }
    if (moved) FollowMove(c, *collider);
  }
}

// The order matters. The pairs leave pairs_ first, so the next contact pass cannot report the same
// exits again, and the messages go out last, when the collider is already detached and scripts can
// change the world freely.
void PhysicsWorld::Unbuild(int slot) {
  std::vector<PairState> exits = RemovePairsOf(slot);
  DetachCollider(slot);
  structureDirty_ = true;
  DeliverExits(exits);
}

void PhysicsWorld::MoveToLayer(ColliderRec& c, int layer) {
  // The layer travels on the broadphase proxy: join the world afresh.
  c.settings.layer = layer;
  if (c.object) {
    world_->removeCollisionObject(c.object.get());
    AddColliderObject(c);
  }
  // A solid contributes its layer to its body's combined bits, so those are computed again and the
  // body rejoins the world with them. A body that is not in the world just keeps the new bits for
  // when it is added.
  if (c.body >= 0 && !c.trigger) {
    BodyRec& b = bodies_[static_cast<std::size_t>(c.body)];
    b.layerBits = SolidLayerBits(b);
    if (b.body && b.inWorld) {
      RemoveBodyFromWorld(b);
      AddBodyToWorld(c.body);
    }
  }
}

void PhysicsWorld::FollowMove(ColliderRec& c, const Collider& collider) {
  // Without a body nothing else moves the collision object, so it is placed here, and its bounds
  // are refreshed so the broadphase finds it at the new place.
  if (c.body < 0 && c.object) {
    c.object->setWorldTransform(ColliderWorld(c, collider));
    world_->updateSingleAabb(c.object.get());
  } else if (c.body >= 0) {
    BodyRec& b = bodies_[static_cast<std::size_t>(c.body)];
    Rigidbody* rb = b.rb.Get();
    // A collider on the body's own object has no pose of its own to follow; PollBodies picks up
    // that transform's change as a teleport.
    if (!rb || &rb->gameObject() == &collider.gameObject()) return;
    // A collider on a child object: see whether it moved relative to its body.
    const Transform& bt = rb->transform();
    btTransform local = ToBt(bt.position(), bt.rotation()).inverse() * ColliderWorld(c, collider);
    // The limits filter out rounding from the matrix work. 1e-10 is a squared length, so offsets
    // up to 0.00001 units pass as unmoved, and the rotation limit is about 0.003 radians. The dot
    // product is taken without its sign because q and -q are the same rotation.
    if ((local.getOrigin() - c.local.getOrigin()).length2() > 1e-10f ||
        std::fabs(local.getRotation().dot(c.local.getRotation())) < 1 - 1e-6f) {
      c.local = local;
      // A trigger needs just the new local pose, since SyncTriggerFollowers places it from that. A
      // solid is part of the body's shape, so the body must be rebuilt.
      if (!c.trigger) {
        b.dirty = true;
        structureDirty_ = true;
      }
    }
  }
}

// Brings each body up to date just before the step: settings first, then poses written from
// outside, then requested moves. It runs after the last Flush in Step, so the bodies it sees are
// the ones that will be stepped.
void PhysicsWorld::PollBodies() {
  anyInterpolation_ = false;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    BodyRec& b = bodies_[i];
    if (!b.live || !b.body) continue;
    Rigidbody* rb = b.rb.Get();
    // The pointer is kept for this step so the write-back need not resolve the reference again;
    // WriteBack clears it.
    b.stepping = rb;
    if (!rb) continue;
    ApplySettings(static_cast<int>(i), false);
    if (rb->interpolation != RigidbodyInterpolation::None) anyInterpolation_ = true;
    const Transform& t = rb->transform();
    // A pose that ShowInterpolatedPoses caught as written from outside. The transform may have
    // been rewritten for display since, so the saved copy is what counts. Recording the change
    // count afterwards keeps the next test from teleporting a second time.
    if (b.userPose) {
      Teleport(b, b.userPos, b.userRot);
      b.change = t.changeCount();
    }
    // The simulation's own writes record their change count, so a differing count means something
    // else moved the transform, perhaps through a parent, and the body has to jump there.
    if (t.changeCount() != b.change) {
      Teleport(b, t.position(), t.rotation());
      b.change = t.changeCount();
    }
    b.moved = false;
    if (b.hasMove) {
      // Kinematic travel: Bullet derives the velocity from the previous pose.
      if (b.settings.isKinematic) {
        // The move target is a pose of the object's pivot, while Bullet holds the pose of the
        // centre of mass; com converts from one to the other.
        b.body->setWorldTransform(b.moveTarget * b.com);
      } else {
        btTransform wt = b.moveTarget * b.com;
        b.body->setWorldTransform(wt);
        b.body->setInterpolationWorldTransform(wt);
      }
      b.body->activate(true);
      b.hasMove = false;
      // Tells WriteBack that this body has a new pose to write even if it is kinematic or Bullet
      // reports it inactive.
      b.moved = true;
    }
    // The spin a step starts with is capped; capping after the solver instead
    // would pull jointed bodies apart.
    if (!b.settings.isKinematic) {
      btVector3 w = b.body->getAngularVelocity();
      btScalar cap = b.settings.maxAngularVelocity;
      btScalar l2 = w.length2();
      // Scales the spin without turning its axis: a length of 20 with a cap of 7 is multiplied by
      // 0.35. Squared lengths are compared first, so the root is taken just when the cap is
      // exceeded.
      if (l2 > cap * cap && l2 > 0) b.body->setAngularVelocity(w * (cap / btSqrt(l2)));
    }
    // Taken before the solver changes it. FillPair builds the relative velocity of a contact from
    // this, so a message reports the speed of the approach and not the speed after the bounce.
    b.stepVelocity = b.body->getLinearVelocity();
  }
}

// Triggers are separate collision objects outside the body's shape, so Bullet does not carry them
// along. Step calls this before stepping, so overlaps are found at the current poses, and again
// after the write-back, so they are not left one step behind their body.
void PhysicsWorld::SyncTriggerFollowers() {
  for (auto& b : bodies_) {
    if (!b.live || !b.body || b.triggers.empty()) continue;
    btTransform pivot = PivotPose(b);
    for (int s : b.triggers) {
      ColliderRec& c = colliders_[static_cast<std::size_t>(s)];
      if (!c.object) continue;
      c.object->setWorldTransform(pivot * c.local);
      c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    }
  }
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::Step(float dt) {
  // A zero or negative step changes nothing: no polling, no contacts and no messages.
  if (dt <= 0) return;
  // ShouldPair reads this copy, so it is refreshed before anything below can create or filter
  // pairs.
  layerMatrix_ = Physics::LayerMatrix();
  if (Physics::gravity() != gravity_) {
    gravity_ = Physics::gravity();
    world_->setGravity(ToBt(gravity_));
    for (auto& b : bodies_) {
      // Setting the world's gravity also hands it to the bodies in the world, so those that opted
      // out are put back to zero.
      if (b.live && b.body && !b.settings.useGravity) b.body->setGravity(btVector3(0, 0, 0));
      if (b.live && b.body) b.body->activate(true);
    }
  }
  // The first Flush builds what is pending, so the poll compares against current records. The
  // second applies what the poll itself flagged, such as rebuilt shapes or new owners, so those
  // changes take part in this step.
  Flush();
  PollColliders();
  Flush();
  if (layerMatrixChanged_) {
    layerMatrixChanged_ = false;
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // Pairs already in the broadphase were filtered with the old matrix. Renewing each proxy makes
    // them go through the filter again.
    for (int i = 0; i < objects.size(); ++i) world_->refreshBroadphaseProxy(objects[i]);
  }
  PollBodies();
  // Damping is set for a given step length, so a different dt means working it out again for each
  // live body.
  if (dt != lastStep_) {
    lastStep_ = dt;
    for (auto& b : bodies_) {
      if (b.live) ApplyDamping(b, dt);
    }
  }
  SyncJoints();
  SyncTriggerFollowers();
  // With zero substeps Bullet advances by exactly dt once and keeps no time of its own, so the
  // caller alone decides on the fixed step.
  world_->stepSimulation(dt, 0, dt);
  // Counted before the write-back, which stamps bodies with this number so that WritePose can tell
  // which parents were written in the same step.
  ++steps_;
  WriteBack();
  SyncTriggerFollowers();
  // Last, because its messages run scripts: by then the transforms and triggers are at their new
  // poses.
  CollectContacts();
}

void PhysicsWorld::SortWriteOrder() {
  // Depths move only with the hierarchy, and then the scene's structure version moves too.
  const Scene* scene = nullptr;
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    if (Rigidbody* rb = b.stepping ? b.stepping : b.rb.Get()) {
      scene = &rb->scene();
      break;
    }
  }
  // The first body that still exists stands for the scene. If the list, the scene and its
  // structure version are unchanged, the depths are too, and the sort is skipped.
  if (!writeOrderChanged_ && scene && scene == sortedScene_ && scene->structureVersion() == sortedVersion_) return;
  writeOrderChanged_ = false;
  sortedScene_ = scene;
  sortedVersion_ = scene ? scene->structureVersion() : 0;
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    Rigidbody* rb = b.stepping ? b.stepping : b.rb.Get();
    if (rb) b.depth = Depth(rb->transform());
  }
  // Parents first, so a child's world pose is written after its parent's; nearly sorted already.
  auto before = [this](int x, int y) {
    const BodyRec& a = bodies_[static_cast<std::size_t>(x)];
    const BodyRec& b = bodies_[static_cast<std::size_t>(y)];
    return a.depth != b.depth ? a.depth < b.depth : a.serial < b.serial;
  };
  // Insertion sort: on a list that is nearly in order each entry moves a few places at most, so
  // the cost stays close to one pass. Equal depths fall back to the serial, which keeps the order
  // the same from run to run.
  for (std::size_t i = 1; i < writeOrder_.size(); ++i) {
    int v = writeOrder_[i];
    std::size_t j = i;
    while (j > 0 && before(v, writeOrder_[j - 1])) {
      writeOrder_[j] = writeOrder_[j - 1];
      --j;
    }
    writeOrder_[j] = v;
  }
}

void PhysicsWorld::WritePose(BodyRec& b, Transform& t, const Vector3& position, const Quaternion& rotation) {
  Transform* parent = t.parent();
  // A root's local pose is its world pose.
  if (!parent) {
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
    return;
  }
  // With a scaled parent, rotating and subtracting is not enough to get the local position, so the
  // general and slower route is taken.
  if (parent->lossyScale() != Vector3(1.0f)) {
    t.SetPositionAndRotation(position, rotation);
    return;
  }
  // Unscaled parents: the local pose without inverting the parent's matrix,
  // and, when the parent is a body written just before, without composing its world pose.
  if (parent != b.parentTransform) {
    b.parentTransform = parent;
    b.parentBody = -1;
    for (auto& c : parent->gameObject().components()) {
      if (auto* rb = dynamic_cast<const Rigidbody*>(c.get()); rb && rb->slot_ >= 0) b.parentBody = rb->slot_;
    }
  }
  Vector3 parentPos;
  Quaternion parentRot;
  const BodyRec* p = b.parentBody >= 0 ? &bodies_[static_cast<std::size_t>(b.parentBody)] : nullptr;
  // The parent body's stored pose stands in for its transform just while writing back, and if that
  // body was written in this very step. While interpolated poses are being shown the transform can
  // hold a blended pose instead, so it is read directly.
  if (writingBack_ && p && p->live && p->writtenAt == steps_ && p->stepping == nullptr && p->rb.Get() &&
      &p->rb.Get()->transform() == parent) {
    parentPos = p->curPos;
    parentRot = p->curRot;
  } else {
    parentPos = parent->position();
    parentRot = parent->rotation();
  }
  // For a unit quaternion the conjugate is the inverse. With an unrotated parent at (10, 0, 0), a
  // world position of (12, 1, 0) becomes the local position (2, 1, 0).
  Quaternion inverse = glm::conjugate(parentRot);
  t.SetLocalPosition(inverse * (position - parentPos));
  t.SetLocalRotation(inverse * rotation);
}

void PhysicsWorld::WriteBack() {
  SortWriteOrder();
  writingBack_ = true;
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    Rigidbody* rb = b.stepping ? b.stepping : b.rb.Get();
    // Clearing this also marks the body as handled, which WritePose checks before it uses the body
    // as a parent.
    b.stepping = nullptr;
    if (!rb || !b.body) continue;
    Transform& t = rb->transform();
    b.shownPose = false;
    if (b.settings.isKinematic && !b.moved) continue;  // follows its transform, also when a parent carries it
    // A sleeping body keeps its pose, unless a parent moved it along.
    if (!b.body->isActive() && !b.moved && t.changeCount() == b.change) {
      // Making both poses equal holds the body still on screen; otherwise interpolation would
      // replay its last movement each step while it sleeps.
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
      continue;
    }
    btTransform pivot = PivotPose(b);
    b.prevPos = b.curPos;
    b.prevRot = b.curRot;
    b.curPos = FromBt(pivot.getOrigin());
    b.curRot = glm::normalize(FromBt(pivot.getRotation()));
    WritePose(b, t, b.curPos, b.curRot);
    b.writtenAt = steps_;
    // Parents are written first, so nothing later moves this one again.
    b.change = t.changeCount();
    // Writing the body's pose also changed the counts of its colliders. Recording them keeps
    // PollColliders from taking the simulation's own movement for a move by a script. A collider
    // on the body's object shares its transform, so that count is copied.
    for (int c : b.solids) {
      ColliderRec& cr = colliders_[static_cast<std::size_t>(c)];
      if (cr.onBodyObject) {
        cr.change = b.change;
      } else if (Collider* col = cr.collider.Get()) {
        cr.change = col->transform().changeCount();
      }
    }
    for (int c : b.triggers) {
      ColliderRec& cr = colliders_[static_cast<std::size_t>(c)];
      if (Collider* col = cr.collider.Get()) cr.change = col->transform().changeCount();
    }
  }
  writingBack_ = false;
}

// Runs once the shown poses are written, and not body by body, because writing a parent also
// changes its children's counts. Writes from outside are not lost by this for dynamic bodies:
// ShowInterpolatedPoses has already saved them as user poses.
void PhysicsWorld::RecordChanges() {
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    Rigidbody* rb = b.rb.Get();
    if (!rb) continue;
    // A kinematic body follows its transform, also when a parent body carried it.
    if (!b.settings.isKinematic || b.moved || b.shownPose) b.change = rb->transform().changeCount();
    for (int c : b.solids) {
      ColliderRec& cr = colliders_[static_cast<std::size_t>(c)];
      if (Collider* col = cr.collider.Get()) cr.change = col->transform().changeCount();
    }
    for (int c : b.triggers) {
      ColliderRec& cr = colliders_[static_cast<std::size_t>(c)];
      if (Collider* col = cr.collider.Get()) cr.change = col->transform().changeCount();
    }
  }
}

void PhysicsWorld::ShowInterpolatedPoses() {
  if (!anyInterpolation_ || writeOrder_.empty()) return;
  // Before the first step there is no last length, so the configured one is used.
  float dt = lastStep_ > 0 ? lastStep_ : Time::fixedDeltaTime();
  double ahead = Time::time() - Time::fixedTime();
  // How far the frame lies past the last fixed step, as a share of it: with a step of 0.02 and a
  // frame 0.015 later, alpha is 0.75. The clamp keeps a late frame from going beyond one whole
  // step.
  float alpha = static_cast<float>(std::clamp(ahead / dt, 0.0, 1.0));
  // Writes made since the step are teleports to honour, not poses to overwrite.
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    Rigidbody* rb = b.rb.Get();
    if (!rb || !b.body) continue;
    const Transform& t = rb->transform();
    // This has to finish for the whole list before the next loop writes anything, since those
    // writes change the counts, and a child moved by its parent would look like one moved by a
    // script.
    if (!b.userPose && t.changeCount() != b.change && !b.settings.isKinematic) {
      b.userPose = true;
      b.userPos = t.position();
      b.userRot = t.rotation();
    }
  }
  for (int s : writeOrder_) {
    BodyRec& b = bodies_[static_cast<std::size_t>(s)];
    Rigidbody* rb = b.rb.Get();
    if (!rb || !b.body || b.settings.isKinematic) continue;
    Transform& t = rb->transform();
    Vector3 p = b.curPos;
    Quaternion q = b.curRot;
    if (b.userPose) {
      p = b.userPos;
      q = b.userRot;
    } else if (rb->interpolation == RigidbodyInterpolation::Interpolate) {
      // Interpolation shows the past: the body is drawn between the last two simulated poses. With
      // x going from 1 to 2 and alpha at 0.75 it appears at 1.75.
      p = glm::mix(b.prevPos, b.curPos, alpha);
      q = glm::normalize(glm::slerp(b.prevRot, b.curRot, alpha));
    } else if (rb->interpolation == RigidbodyInterpolation::Extrapolate && b.body->isActive()) {
      // Extrapolation runs ahead of the last pose by up to one step: at 4 units per second and
      // 0.015 seconds ahead, the body is drawn 0.06 units further on. A sleeping body is left out
      // and falls to the next branch.
      float ahead = alpha * dt;
      p = b.curPos + FromBt(b.body->getLinearVelocity()) * ahead;
      btVector3 w = b.body->getAngularVelocity();
      btScalar speed = w.length();
      // The spin is a world axis times a speed, so the turn goes on the left of the rotation. Near
      // zero the axis is undefined and the division is skipped.
      if (speed > 1e-6f) q = glm::normalize(glm::angleAxis(float(speed * ahead), FromBt(w / speed)) * b.curRot);
    } else if (t.changeCount() == b.change && !b.shownPose) {
      continue;  // shows its simulated pose already, and no parent moved it
    }
    WritePose(b, t, p, q);
    b.shownPose = true;
  }
  RecordChanges();
}

// ---------------------------------------------------------------------------
// Contacts and triggers

std::vector<PairState> PhysicsWorld::RemovePairsOf(int colliderSlot) {
  std::vector<PairState> removed;
  // remove_if keeps the remaining pairs in order, so pairs_ stays sorted by key, which PairAlive
  // and MatchPairs depend on. Removed pairs are moved out while being tested, as their places are
  // overwritten or erased.
  auto it = std::remove_if(pairs_.begin(), pairs_.end(), [&](PairState& p) {
    if (p.a != colliderSlot && p.b != colliderSlot) return false;
    removed.push_back(std::move(p));
    return true;
  });
  pairs_.erase(it, pairs_.end());
  return removed;
}

// Binary search, valid because pairs_ is kept sorted by key.
bool PhysicsWorld::PairAlive(std::uint64_t key) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const PairState& p, std::uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key;
}

void PhysicsWorld::DeliverExits(std::vector<PairState>& exits) {
  // What rested on a collider that went away must not hang in the air asleep.
  for (auto& p : exits) {
    for (const Ref<Rigidbody>* r : {&p.ra, &p.rb}) {
      Rigidbody* rb = r->Get();
      if (!rb || rb->slot_ < 0) continue;
      BodyRec& b = bodies_[static_cast<std::size_t>(rb->slot_)];
      if (b.body) b.body->activate(true);
    }
  }
  // The bodies are still woken during shutdown, but no script hears of it.
  if (shuttingDown_) return;
  for (auto& p : exits) {
    p.contacts.clear();
    Deliver(p, kExit);
  }
}

void PhysicsWorld::CollectContacts() {
  GatherHits();
  // Last step's list, emptied, so its room serves again.
  std::vector<PairState> next = std::move(sparePairs_);
  next.clear();
  next.reserve(pairs_.size() + 4);
  PairEvents events;
  std::vector<PairState> exits;
  MatchPairs(next, events, exits);
  // The new list is in place before a message goes out: the event indices refer to it, and
  // PairAlive must look in it to see what a script has ended.
  std::swap(pairs_, next);
  sparePairs_ = std::move(next);
  if (events.empty() || shuttingDown_) return;
  DeliverEvents(events, exits);
}

void PhysicsWorld::GatherHits() {
  hits_.clear();
  points_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    int n = manifold->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // Remembered for each point, because a pair with both sides asleep stays in the list but sends
    // no stay message.
    bool awake = o0->isActive() || o1->isActive();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = manifold->getContactPoint(k);
      const ColliderRec* c0 = ColliderOf(o0, pt.m_index0);
      const ColliderRec* c1 = ColliderOf(o1, pt.m_index1);
      // Points whose collider cannot be resolved are dropped.
      if (!c0 || !c1 || c0 == c1) continue;
      int s0 = static_cast<int>(c0 - colliders_.data());
      int s1 = static_cast<int>(c1 - colliders_.data());
      // The collider with the lower serial is side a, whichever way round Bullet reports the
      // manifold, so a pair keeps its sides from step to step.
      bool swapped = c1->serial < c0->serial;
      Hit h;
      h.key = PairKey(c0->serial, c1->serial);
      h.a = swapped ? s1 : s0;
      h.b = swapped ? s0 : s1;
      h.trigger = c0->trigger || c1->trigger;
      h.distance = pt.getDistance();
      h.awake = awake;
      h.point = static_cast<int>(points_.size());
      // Bullet's normal points from body 1 to body 0; ours from b to a.
      btVector3 normal = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      ContactPointData d;
      d.key = h.key;
      d.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
      d.normal = FromBt(normal);
      d.separation = pt.getDistance();
      d.impulse = pt.getAppliedImpulse();
      points_.push_back(d);
      hits_.push_back(h);
    }
  }
  // Both lists are sorted by the same key so that MatchPairs and FillPair can walk them side by
  // side. The stable sort keeps the points of one pair in the order they were gathered.
  std::stable_sort(hits_.begin(), hits_.end(), [](const Hit& x, const Hit& y) { return x.key < y.key; });
  std::stable_sort(points_.begin(), points_.end(),
                   [](const ContactPointData& x, const ContactPointData& y) { return x.key < y.key; });
}

// Merges two lists sorted by key, last step's pairs and this step's hits. With pairs 3 and 5 and
// hits 5 and 8, pair 3 exits, 5 stays and 8 enters. Keys are visited in rising order, so next
// comes out sorted as well.
void PhysicsWorld::MatchPairs(std::vector<PairState>& next, PairEvents& events, std::vector<PairState>& exits) {
  std::size_t oi = 0, hi = 0, pi = 0;
  while (hi < hits_.size() || oi < pairs_.size()) {
    // An exhausted list reports the largest key, so the other one is drained; the size test in the
    // branch below keeps a finished hit list from being read.
    std::uint64_t hk = hi < hits_.size() ? hits_[hi].key : ~0ull;
    std::uint64_t ok = oi < pairs_.size() ? pairs_[oi].key : ~0ull;
    if (hk <= ok && hi < hits_.size()) {
      // Every point of this pair (several manifolds for compound bodies).
      std::size_t first = hi;
      float minDistance = hits_[hi].distance;
      bool awake = hits_[hi].awake;
      while (hi < hits_.size() && hits_[hi].key == hk) {
        minDistance = std::min(minDistance, hits_[hi].distance);
        awake = awake || hits_[hi].awake;
        ++hi;
      }
      const Hit& h = hits_[first];
      // A known pair goes on whatever its distance. The limit below applies just to new ones: a
      // separation of 0.008 starts a collision but not a trigger, which needs a distance of zero
      // or less. A new pair that is too far apart is not stored and gets tested again next step.
      if (hk == ok) {
        PairState p = std::move(pairs_[oi++]);
        FillPair(p, pi);
        next.push_back(std::move(p));
        if (awake) events.emplace_back(static_cast<int>(next.size()) - 1, kStay);
      } else if (minDistance <= (h.trigger ? 0.0f : kContactOffset)) {
        PairState p = NewPair(h);
        FillPair(p, pi);
        next.push_back(std::move(p));
        events.emplace_back(static_cast<int>(next.size()) - 1, kEnter);
      }
    } else {
      exits.push_back(std::move(pairs_[oi++]));
      // Exits are marked by negative numbers, -1 for exits[0] and -2 for exits[1], while other
      // events hold an index into next. DeliverEvents turns them back with -index - 1.
      events.emplace_back(-static_cast<int>(exits.size()), kExit);
    }
  }
}

PairState PhysicsWorld::NewPair(const Hit& h) const {
  PairState p;
  p.key = h.key;
  p.a = h.a;
  p.b = h.b;
  p.trigger = h.trigger;
  const ColliderRec& a = colliders_[static_cast<std::size_t>(h.a)];
  const ColliderRec& b = colliders_[static_cast<std::size_t>(h.b)];
  // The references to colliders and bodies are taken once, when the pair begins, and serve until
  // its exit. They are looked up again before use, since either side may be gone by then.
  p.ca = a.collider;
  p.cb = b.collider;
  if (a.body >= 0) p.ra = bodies_[static_cast<std::size_t>(a.body)].rb;
  if (b.body >= 0) p.rb = bodies_[static_cast<std::size_t>(b.body)].rb;
  return p;
}

// pi is one cursor through points_ shared by the calls of a whole MatchPairs pass. It moves
// forward only, which works because pairs are filled in rising key order; the first loop skips
// points of pairs that were not taken up.
void PhysicsWorld::FillPair(PairState& p, std::size_t& pi) const {
  p.contacts.clear();
  p.impulse = Vector3(0.0f);
  while (pi < points_.size() && points_[pi].key < p.key) ++pi;
  for (; pi < points_.size() && points_[pi].key == p.key; ++pi) {
    const ContactPointData& d = points_[pi];
    // A trigger's points are passed over, so its contacts stay empty and its impulse zero.
    if (!p.trigger) {
      p.contacts.push_back({d.point, d.normal, d.separation, p.ca, p.cb});
      p.impulse += d.normal * d.impulse;
    }
  }
  const ColliderRec& a = colliders_[static_cast<std::size_t>(p.a)];
  const ColliderRec& b = colliders_[static_cast<std::size_t>(p.b)];
  btVector3 va = a.body >= 0 ? bodies_[static_cast<std::size_t>(a.body)].stepVelocity : btVector3(0, 0, 0);
  btVector3 vb = b.body >= 0 ? bodies_[static_cast<std::size_t>(b.body)].stepVelocity : btVector3(0, 0, 0);
  // The velocity of b as seen from a: if a falls at (0, -5, 0) onto something without a body, the
  // result is (0, 5, 0).
  p.relativeVelocity = FromBt(vb - va);
}

void PhysicsWorld::DeliverEvents(PairEvents& events, std::vector<PairState>& exits) {
  // Messages may change the world (disable colliders, destroy objects): deliver
  // from copies, and skip pairs that such a change has already ended.
  std::vector<std::pair<PairState, int>> queue;
  queue.reserve(events.size());
  for (auto& [index, event] : events) {
    if (index < 0) {
      // Exited pairs are no longer in pairs_, so they can be moved instead of copied. They skip
      // the check for a receiver and for being alive; Deliver finds out itself who listens.
      PairState& p = exits[static_cast<std::size_t>(-index - 1)];
      p.contacts.clear();
      queue.emplace_back(std::move(p), kExit);
      continue;
    }
    const PairState& p = pairs_[static_cast<std::size_t>(index)];
    // Asked before copying, so pairs without a listener do not cost a copy of their contacts.
    if (!WantsMessage(p, event)) continue;
    queue.emplace_back(p, event);
  }
  for (auto& [p, event] : queue) {
    if (event != kExit && !PairAlive(p.key)) continue;
    Deliver(p, event);
  }
}

// Must cover the same receivers as Deliver, or messages would be lost: the objects of both
// colliders, and for collisions also the objects of both bodies. Trigger messages do not go to the
// body's object.
bool PhysicsWorld::WantsMessage(const PairState& p, int event) const {
  CallbackBits bit = p.trigger ? (event == kEnter ? kTriggerEnter : event == kStay ? kTriggerStay : kTriggerExit)
                               : (event == kEnter ? kCollisionEnter : event == kStay ? kCollisionStay : kCollisionExit);
  for (const Ref<Collider>* c : {&p.ca, &p.cb}) {
    if (Collider* col = c->Get(); col && HasReceiver(col->gameObject(), bit)) return true;
  }
  if (!p.trigger) {
    for (const Ref<Rigidbody>* r : {&p.ra, &p.rb}) {
      if (Rigidbody* rb = r->Get(); rb && HasReceiver(rb->gameObject(), bit)) return true;
    }
  }
  return false;
}

void PhysicsWorld::Deliver(const PairState& p, int event) {
  Collider* a = p.ca.Get();
  Collider* b = p.cb.Get();
  if (p.trigger) {
    // A trigger message passes the other collider itself, so with either one gone there is nothing
    // to send, not even on exit.
    if (!a || !b) return;
    // Indexed by the event, so the order has to match the values of kEnter, kStay and kExit.
    static const char* names[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    CallbackBits bit = event == kEnter ? kTriggerEnter : event == kStay ? kTriggerStay : kTriggerExit;
    Ref<Collider> ra(a), rb(b);
    auto send = [&](Collider& receiver, Ref<Collider>& other) {
      Scene& scene = receiver.gameObject().scene();
      scene.SendMessage(receiver.gameObject(), bit, names[event], [&](Behaviour& target) {
        // Looked up for each receiver, because an earlier one may have destroyed the other
        // collider.
        Collider* o = other.Get();
        if (!o) return;
        if (event == kEnter) target.OnTriggerEnter(*o);
        else if (event == kStay) target.OnTriggerStay(*o);
        else target.OnTriggerExit(*o);
      });
    };
    send(*a, rb);
    if (Collider* other = rb.Get()) send(*other, ra);
    return;
  }
  static const char* names[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
  CallbackBits bit = event == kEnter ? kCollisionEnter : event == kStay ? kCollisionStay : kCollisionExit;
  // Describes the collision from one side. The stored pair is seen from a, so for b the normals,
  // velocity and impulse change sign and the two colliders swap: an impulse of (0, 3, 0) for a is
  // (0, -3, 0) for b.
  auto build = [&](bool forA) {
    Collision c;
    const Ref<Collider>& other = forA ? p.cb : p.ca;
    const Ref<Rigidbody>& otherBody = forA ? p.rb : p.ra;
    c.collider = other;
    c.rigidbody = otherBody;
    // The other side is represented by its body's object if it has one, otherwise by the
    // collider's own.
    if (Rigidbody* ob = otherBody.Get()) {
      c.gameObject = Ref<GameObject>(&ob->gameObject());
      c.transform = Ref<Transform>(&ob->transform());
    } else if (Collider* oc = other.Get()) {
      c.gameObject = Ref<GameObject>(&oc->gameObject());
      c.transform = Ref<Transform>(&oc->transform());
    }
    float sign = forA ? 1.0f : -1.0f;
    c.contacts.reserve(p.contacts.size());
    for (const ContactPoint& cp : p.contacts) {
      c.contacts.push_back({cp.point, cp.normal * sign, cp.separation, forA ? p.ca : p.cb, forA ? p.cb : p.ca});
    }
    c.relativeVelocity = p.relativeVelocity * sign;
    c.impulse = p.impulse * sign;
    return c;
  };
  auto send = [&](bool forA) {
    Collider* self = (forA ? p.ca : p.cb).Get();
    Rigidbody* body = (forA ? p.ra : p.rb).Get();
    // The collider's object comes first, then the body's if that is a different one, so an object
    // holding both gets the message once. If the collider is gone, the body's object takes the
    // first place.
    GameObject* first = self ? &self->gameObject() : (body ? &body->gameObject() : nullptr);
    GameObject* second = body && first != &body->gameObject() ? &body->gameObject() : nullptr;
    bool any = (first && HasReceiver(*first, bit)) || (second && HasReceiver(*second, bit));
    if (!any) return;
    Collision collision = build(forA);
    // The first object's scripts may destroy the second. The reference notices that, where the
    // plain pointer would not.
    Ref<GameObject> secondRef(second);
    for (GameObject* go : {first, second}) {
      if (!go) continue;
      if (go == second && !secondRef) continue;
      go->scene().SendMessage(*go, bit, names[event], [&](Behaviour& target) {
        if (event == kEnter) target.OnCollisionEnter(collision);
        else if (event == kStay) target.OnCollisionStay(collision);
        else target.OnCollisionExit(collision);
      });
    }
  };
  send(true);
  send(false);
}

}  // namespace engine
