/*
 * Forwards a component's velocities, pose and forces to the Bullet body that the current
 * PhysicsWorld keeps for it. Enabling registers the component and disabling unregisters it; in
 * between, velocity and force calls fetch the body through Body(), while pose calls use the
 * world's record. Without a body, velocities fall back to the component's own fields and poses to
 * the transform, but forces are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

REGISTER_COMPONENT(Rigidbody)

namespace {
// Null both when there is no world and when the world does not simulate this component, so callers
// need a fallback. Ready() applies pending changes first.
btRigidBody* Body(const Rigidbody& rb) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->Ready(rb) : nullptr;
}
}  // namespace

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(*this);
}

Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = Body(*this)) return FromBt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (btRigidBody* b = Body(*this)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a body on a velocity write, so a sleeping one would stay put. Writing
    // zero leaves it asleep.
    if (v != Vector3(0.0f)) b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Body(*this)) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (btRigidBody* b = Body(*this)) {
    b->setAngularVelocity(ToBt(w));
    if (w != Vector3(0.0f)) b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vector3 Rigidbody::position() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    // Bullet stores the centre-of-mass pose; PivotPose converts it back. With the centre 1 above
    // the pivot and an unrotated body at y = 5, this returns y = 4.
    if (BodyRec* b = w->Record(*this)) return FromBt(w->PivotPose(*b).getOrigin());
  }
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    if (BodyRec* b = w->Record(*this)) return glm::normalize(FromBt(w->PivotPose(*b).getRotation()));
  }
  return transform().rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
  // The teleport call is given no pose, so the transform must hold the new one first.
  transform().SetPosition(p);
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->TeleportFromTransform(*this);
}

void Rigidbody::SetRotation(const Quaternion& q) {
  transform().SetRotation(q);
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->TeleportFromTransform(*this);
}

void Rigidbody::MovePosition(const Vector3& p) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (w && w->Record(*this)) {
    // The null leaves the rotation out of this request.
    w->SetMoveTarget(*this, &p, nullptr);
  } else {
    transform().SetPosition(p);
  }
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (w && w->Record(*this)) {
    w->SetMoveTarget(*this, nullptr, &q);
  } else {
    transform().SetRotation(q);
  }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = Body(*this);
  // Also guards the division below: static and kinematic bodies have an inverse mass of 0.
  if (!b || b->isStaticOrKinematicObject()) return;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Dividing by inverse mass multiplies by mass: at mass 2, an acceleration of 3 becomes a force
    // of 6.
    case ForceMode::Acceleration: b->applyCentralForce(f / b->getInvMass()); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // setLinearVelocity ignores the linear factor, so it is applied here to keep locked axes
    // still.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

// Uses the pivot's rotation, which can differ from that of the centre-of-mass frame.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = Body(*this);
  if (!b || b->isStaticOrKinematicObject()) return;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Acceleration: {
      // Torque = I * a, with I in world axes.
      const btMatrix3x3& r = b->getCenterOfMassTransform().getBasis();
      // Bullet's local inertia is a diagonal in the body's own axes, so the vector is turned into
      // them, scaled per axis and turned back. With inertia (1, 2, 4), a local (0, 0, 3) gives a
      // torque of 12 about z.
      btVector3 local = r.transpose() * t;
      b->applyTorque(r * (local * b->getLocalInertia()));
      break;
    }
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  btRigidBody* b = Body(*this);
  if (!b || b->isStaticOrKinematicObject()) return;
  // Bullet expects the lever arm from the centre of mass, in world axes, not a world point.
  btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f / b->getInvMass(), rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(f / b->getInvMass(), rel); break;
  }
  b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Body(*this);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = Body(*this)) {
    // Cleared so that the old motion does not resume on waking.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Body(*this)) b->activate(true);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Body(*this)) return FromBt(b->getCenterOfMassPosition());
  return transform().position();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds spin to linear velocity: velocity (1, 0, 0), spin (0, 0, 2) and arm (0, 3, 0) give (-5,
  // 0, 0).
  if (btRigidBody* b = Body(*this)) return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
  return velocity_;
}

}  // namespace engine
