#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

/// Force: F/m*dt (continuous); Acceleration: a*dt; Impulse: J/m; VelocityChange: dv.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

/// The pose a body's transform shows between physics steps.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

/// Bits of Rigidbody::constraints; rotation axes are world axes.
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 2;
  static constexpr int FreezePositionY = 4;
  static constexpr int FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16;
  static constexpr int FreezeRotationY = 32;
  static constexpr int FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14;
  static constexpr int FreezeRotation = 112;
  static constexpr int FreezeAll = 126;
};

/// A simulated body. Its pose is its transform's: writing the transform
/// teleports the body; the physics step writes its new pose back. The settings
/// are plain fields, picked up before the next step (and before any call below).
class Rigidbody final : public Behaviour {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear: each step v *= 1 / (1 + drag * dt)
  float angularDrag = 0.05f;  // likewise for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  int constraints = RigidbodyConstraints::None;
  float maxAngularVelocity = 7.0f;  // rad/s
  REFLECT(mass, drag, angularDrag, useGravity, isKinematic, interpolation, constraints, maxAngularVelocity)

  Vector3 velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 angularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(const Vector3& angularVelocity);

  /// The body's pose as the simulation holds it (the transform may show an interpolated one).
  Vector3 position() const;
  Quaternion rotation() const;
  /// Teleports the body and its transform.
  void SetPosition(const Vector3& position);
  void SetRotation(const Quaternion& rotation);
  /// Kinematic bodies travel to the pose during the next step and push what
  /// they meet; dynamic bodies are teleported.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  Vector3 worldCenterOfMass() const;
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  int slot_ = -1;
  // What the body keeps while it is not simulated (no physics system, inactive).
  Vector3 velocity_{0.0f}, angularVelocity_{0.0f};
};

}  // namespace engine
