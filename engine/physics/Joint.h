#pragma once
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Rigidbody;

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

/// An angular limit in degrees (linear limits: world units).
struct SoftJointLimit {
  float limit = 0.0f;
  float bounciness = 0.0f;
  float contactDistance = 0.0f;
  REFLECT(limit, bounciness, contactDistance)
  friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
};

/// A spring-damper towards the target: torque = positionSpring * angle (rad)
/// - positionDamper * relative angular velocity, at most maximumForce.
struct JointDrive {
  float positionSpring = 0.0f;
  float positionDamper = 0.0f;
  float maximumForce = std::numeric_limits<float>::max();
  REFLECT(positionSpring, positionDamper, maximumForce)
  friend bool operator==(const JointDrive&, const JointDrive&) = default;
};

struct JointLimits {
  float min = 0.0f;  // degrees
  float max = 0.0f;
  REFLECT(min, max)
  friend bool operator==(const JointLimits&, const JointLimits&) = default;
};

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;
  bool freeSpin = false;
  REFLECT(targetVelocity, force, freeSpin)
  friend bool operator==(const JointMotor&, const JointMotor&) = default;
};

struct JointSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;  // degrees
  REFLECT(spring, damper, targetPosition)
  friend bool operator==(const JointSpring&, const JointSpring&) = default;
};

/// Connects this object's Rigidbody to `connectedBody` (to the world when
/// null). The joint frame: origin `anchor`, x along `axis`, in this body's
/// local space; its rest pose is the bodies' pose when the joint is created.
class Joint : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor{0.0f};
  Vector3 axis{1.0f, 0.0f, 0.0f};
  bool autoConfigureConnectedAnchor = true;
  /// In the connected body's local space (world space without one); written
  /// when the joint is created while autoConfigureConnectedAnchor is set.
  Vector3 connectedAnchor{0.0f};
  bool enableCollision = false;
  REFLECT(connectedBody, anchor, axis, autoConfigureConnectedAnchor, connectedAnchor, enableCollision)

  void OnEnable() override;
  void OnDisable() override;

  /// The constraint is made afresh from the present pose (after changing the
  /// rest pose on purpose, e.g. when a character was rebuilt in another pose).
  void Rebuild();

 private:
  friend class PhysicsWorld;
  int slot_ = -1;
};

/// A joint whose six degrees of freedom are each locked, limited or free,
/// with angular drives towards `targetRotation`.
///
/// targetRotation is in joint space and, as in the usual engines, inverted:
/// the drive turns the body's joint frame to targetRotation^-1 relative to its
/// rest frame on the connected body. SetTargetRotationLocal does the conversion.
class ConfigurableJoint : public Joint {
 public:
  Vector3 secondaryAxis{0.0f, 1.0f, 0.0f};
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  SoftJointLimit angularYLimit;
  SoftJointLimit angularZLimit;
  // Written every step by an active ragdoll: plain fields, read before each step.
  Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  JointDrive slerpDrive;
  REFLECT_DERIVED(Joint, secondaryAxis, xMotion, yMotion, zMotion, angularXMotion, angularYMotion, angularZMotion,
                  linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit, targetRotation,
                  rotationDriveMode, angularXDrive, angularYZDrive, slerpDrive)

  /// Sets targetRotation so that the drive turns this body to `localRotation`
  /// (its transform's local rotation) given the local rotation it had when
  /// the joint was made (`startLocalRotation`). Assumes the connected body is the parent.
  void SetTargetRotationLocal(const Quaternion& localRotation, const Quaternion& startLocalRotation);
};

/// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {
 public:
  REFLECT_BASE_ONLY(Joint)
};

/// Rotation about `axis` only, with optional limits, a motor or a spring.
class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;
  bool useSpring = false;
  JointSpring spring;
  REFLECT_DERIVED(Joint, useLimits, limits, useMotor, motor, useSpring, spring)

  /// Degrees from the rest pose, about `axis`.
  float angle() const;
  /// Degrees per second about `axis`.
  float velocity() const;
};

}  // namespace engine
