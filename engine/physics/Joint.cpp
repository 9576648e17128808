/*
 * Registers joints with the current PhysicsWorld, converts drive targets into joint space and
 * measures hinges. The world owns the constraints, so Rebuild only marks a joint stale there, and
 * hinge readings are worked out from frames the world supplies.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

REGISTER_COMPONENT(ConfigurableJoint)
REGISTER_COMPONENT(FixedJoint)
REGISTER_COMPONENT(HingeJoint)

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Joint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(*this);
}

void Joint::Rebuild() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkJointStale(*this);
}

void ConfigurableJoint::SetTargetRotationLocal(const Quaternion& localRotation, const Quaternion& startLocalRotation) {
  Vector3 x = Math::Normalized(axis);
  // Crossing twice gives perpendicular axes even when secondaryAxis is not at right angles to
  // axis; it only picks the plane.
  Vector3 z = Math::Normalized(glm::cross(x, secondaryAxis));
  Vector3 y = glm::cross(z, x);
  Quaternion jointToLocal = glm::quat_cast(glm::mat3(x, y, z));
  // Equal local and start rotations cancel to identity, the rest pose.
  targetRotation = glm::normalize(glm::inverse(jointToLocal) * glm::inverse(localRotation) * startLocalRotation *
                                  jointToLocal);
}

namespace {
// Twist of the hinge's own frame about its x axis, relative to the rest frame.
bool HingeState(const HingeJoint& joint, float& angle, float& speed) {
  PhysicsWorld* w = PhysicsWorld::Current();
  btTransform restA, frameB;
  btVector3 wA, wB;
  // The outputs stay untouched on failure, so angle() and velocity() return their initial 0.
  if (!w || !w->JointFrames(joint, restA, frameB, wA, wB)) return false;
  btQuaternion rel = restA.getRotation().inverse() * frameB.getRotation();
  btScalar a = 2 * btAtan2(rel.x(), rel.w());
  // The doubled arctangent spans two turns, since a quaternion and its negative are the same
  // rotation; 270 degrees becomes -90.
  if (a > SIMD_PI) a -= SIMD_2_PI;
  if (a < -SIMD_PI) a += SIMD_2_PI;
  angle = static_cast<float>(a * 180 / SIMD_PI);
  btVector3 axis = restA.getBasis().getColumn(0);
  speed = static_cast<float>((wB - wA).dot(axis) * 180 / SIMD_PI);
  return true;
}
}  // namespace

float HingeJoint::angle() const {
  float a = 0, v = 0;
  HingeState(*this, a, v);
  return a;
}

float HingeJoint::velocity() const {
  float a = 0, v = 0;
  HingeState(*this, a, v);
  return v;
}

}  // namespace engine
