#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// Makes a ragdoll follow an animated skeleton with physics.
///
/// Each muscle ties one ragdoll body (its rigid body and the configurable
/// joint that holds it to its parent body) to one bone of the animated
/// skeleton, its target. In every physics step:
/// - pinning pulls each body towards its target's world pose by velocity
///   corrections, scaled by pinWeight^pinPow and weakened with the distance
///   to the target (so a far-off body is not flung back);
/// - the muscles drive each joint towards the target's rotation relative to
///   its parent, with the joint's slerp-drive spring scaled by muscleWeight.
/// After the frame's animation, mapping moves the skeleton's bones onto the
/// bodies by mappingWeight, so what is drawn on the skeleton shows the physics.
///
/// Pin 1 and muscle 1 hold the animated pose; pin 0 with a weak muscle weight
/// (0.1) leaves the body almost limp. The weights may be written every step.
/// The bodies and the bones must be in the same pose when the ragdoll wakes
/// (or when Calibrate is called): the offsets between them are kept from then on.
class ActiveRagdoll final : public Behaviour {
 public:
  struct Muscle {
    std::string name;
    Ref<ConfigurableJoint> joint;
    /// Empty: the rigid body on the joint's object.
    Ref<Rigidbody> rigidbody;
    Ref<Transform> target;
    /// Per-muscle multipliers of the ragdoll's weights.
    float pinWeight = 1.0f;
    float muscleWeight = 1.0f;
    float mappingWeight = 1.0f;
    REFLECT(name, joint, rigidbody, target, pinWeight, muscleWeight, mappingWeight)

    /// The muscle's body: `rigidbody`, else the one on the joint's object; null when neither exists.
    Rigidbody* body() const;

   private:
    mutable Ref<Rigidbody> cachedBody_;
    mutable ObjectId cachedBodyJoint_;
  };

  std::vector<Muscle> muscles;
  float pinWeight = 1.0f;
  float muscleWeight = 1.0f;
  float mappingWeight = 1.0f;
  /// Slerp-drive spring and damper at muscle weight 1 of the joints that were
  /// authored without a drive of their own (a joint's own spring wins).
  float muscleSpring = 100.0f;
  float muscleDamper = 0.0f;
  /// Pinning strength is pinWeight^pinPow, so middling weights pin gently.
  float pinPow = 4.0f;
  /// Pinning is divided by 1 + falloff * (distance to target)².
  float pinDistanceFalloff = 5.0f;
  /// The share of the pinning that also turns each body to its target's
  /// rotation (0: positions only, the muscles alone turn the bodies).
  /// When set, this transform (the animated skeleton's root) is carried with
  /// the body each step: its hips over the physical hips, its lowest bone at
  /// the lowest body's height. Pinning then holds the posture wherever the
  /// body went, instead of pulling it back to where the skeleton stands.
  Ref<Transform> followRoot;
  float angularPinning = 0.0f;
  /// How far (world units) a joint may be pulled apart before the body is put
  /// back at that distance from its parent and stops moving away from it: a
  /// limb caught in a wall or a floor stays on the body. 0: never.
  float maxJointStretch = 0.3f;
  REFLECT(muscles, pinWeight, muscleWeight, mappingWeight, muscleSpring, muscleDamper, pinPow, pinDistanceFalloff, followRoot,
          angularPinning, maxJointStretch)

  /// The first muscle of that name; null when there is none.
  Muscle* FindMuscle(const std::string& name);
  /// Takes the present offsets between bodies and bones (and the joints' rest
  /// rotations) as the ones to keep. Runs on wake and whenever the muscle list changes.
  void Calibrate();
  /// Puts every body on its target's pose at rest (after a respawn, or to
  /// start in the animated pose). Done once by itself after each Calibrate.
  void Teleport();

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  struct Runtime {
    Vector3 positionOffset{0.0f};           // body position in the target's frame
    Quaternion rotationOffset{1, 0, 0, 0};  // body rotation in the target's frame
    Quaternion startRelative{1, 0, 0, 0};   // body rotation relative to its connected body at rest
    int connectedMuscle = -1;               // the muscle whose body the joint connects to
    Vector3 animatedLocalPosition{0.0f};
    Quaternion animatedLocalRotation{1, 0, 0, 0};
    Vector3 writtenLocalPosition{0.0f};
    Quaternion writtenLocalRotation{1, 0, 0, 0};
    bool written = false;
    bool valid = false;
    Vector3 lastTargetPosition{0.0f};
    Vector3 targetVelocity{0.0f};
    int stepsSinceTargetMoved = 0;
    bool hasLastTarget = false;
    float baseSpring = 0.0f, baseDamper = 0.0f;  // the joint's own drive, when authored
    Vector3 anchorInConnected{0.0f};             // the joint's anchor in its connected body's frame, at rest
  };

  bool NeedsCalibration() const;
  /// Notes the pose of bones posed anew since mapping wrote them.
  void CaptureAnimatedPose();
  /// Puts the bones back to the animated pose that mapping overwrote.
  void RestoreAnimatedPose();
  void CarryAnimatedRoot();
  void Map();
  /// Closes joints pulled apart beyond maxJointStretch, parents first.
  void HoldTogether();
  void Pin(std::size_t index, const Vector3& targetPosition, const Quaternion& targetRotation,
           const Vector3& targetVelocity, float deltaTime);
  void Drive(std::size_t index, const std::vector<Quaternion>& desiredRotations);

  std::vector<Runtime> runtime_;
  std::vector<std::size_t> parentsFirst_;  // muscle indices, each bone after its ancestors
  /// A world pose per muscle and whether it was taken, kept between steps so
  /// that a step allocates nothing.
  struct PoseScratch {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<char> taken;
    void Reset(std::size_t muscles) {
      positions.assign(muscles, Vector3(0.0f));
      rotations.assign(muscles, Quaternion(1, 0, 0, 0));
      taken.assign(muscles, 0);
    }
  };
  PoseScratch scratch_;
  long long restoredFrame_ = -1;
  bool teleportPending_ = false;
};

}  // namespace engine
