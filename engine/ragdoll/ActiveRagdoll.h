#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

class ConfigurableJoint;
class Rigidbody;

/// Makes a ragdoll follow an animated skeleton with physics. Each muscle joins
/// a body to its parent body with a configurable joint and names the bone of
/// the animated skeleton it follows. Two weights, writable every step:
///  - pinWeight (0..1): how strongly each body is pulled to its bone's world
///    position (a damped spring, as an acceleration);
///  - muscleWeight (0..1): the joint drives' strength towards the bone's local
///    rotation.
/// The animated skeleton itself is carried along with the physical body (over
/// its hips, standing on its lowest part), so pinning keeps the posture, not
/// the place: a pushed character flies.
class ActiveRagdoll : public Behaviour {
 public:
  struct Muscle {
    std::string name;
    Ref<ConfigurableJoint> joint;  // null for the root body (the hips)
    Ref<Rigidbody> rigidbody;
    Ref<Transform> target;
    REFLECT(name, joint, rigidbody, target)
  };

  std::vector<Muscle> muscles;
  /// The animated skeleton's root, moved with the first muscle's body each step.
  Ref<Transform> targetRoot;
  float pinWeight = 1;
  float muscleWeight = 1;
  /// The visible meshes ride the physical bodies, so the visible skeleton
  /// always shows the physics; callers that blend it set this and read it back.
  float mappingWeight = 1;
  /// Drive stiffness and damping per unit of body mass at muscle weight 1.
  float muscleSpring = 600;
  float muscleDamper = 40;
  /// Pin spring (1/s^2) and damping (1/s) at pin weight 1; the pull is capped.
  float pinSpring = 400;
  float pinDamper = 30;
  float maxPinAcceleration = 60;
  REFLECT(muscles, targetRoot, pinWeight, muscleWeight, mappingWeight, muscleSpring, muscleDamper, pinSpring,
          pinDamper, maxPinAcceleration)

  void Awake() override;
  void FixedUpdate() override;

  /// The muscle whose body or bone has this name; null when none has.
  const Muscle* FindMuscle(const std::string& name) const;

 private:
  struct Rest {
    Quaternion bodyLocal{1, 0, 0, 0};
    Quaternion targetLocal{1, 0, 0, 0};
  };
  void CarryTargetAlong();
  std::vector<Rest> rest_;
  Vector3 rootOffset_{0.0f};  // the target root relative to the root bone, at rest
  float lowestRest_ = 0;      // height of the lowest bone above the target root, at rest
};

}  // namespace engine
