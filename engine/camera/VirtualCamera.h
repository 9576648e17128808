#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/StructureStamp.h"

namespace engine {

class Collider;
class Transform;

/// What a virtual camera hands the real camera.
struct LensSettings {
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  REFLECT(fieldOfView, nearClipPlane, farClipPlane)
  friend bool operator==(const LensSettings&, const LensSettings&) = default;
};

/// A pose and a lens: the output of one virtual camera, or of a blend of two.
struct CameraState {
  Vector3 position{0.0f};
  Quaternion rotation{1, 0, 0, 0};
  LensSettings lens;
};

/// A camera placed in a level that the CameraBrain on the real camera may
/// take its view from: the active one of highest priority is live.
///
/// With a follow target it keeps `followOffset` (world axes) from the target,
/// closing the gap on each axis within about `damping` seconds (0: rigid);
/// without one it stays where its transform is. With a look-at target it aims
/// at it; without one it keeps its transform's rotation. The brain moves the
/// camera's own transform to what it computes, so the level sees where it is.
///
/// Framing works in the safe area, the part of the screen that overlays (a
/// banner) leave free: with a `confiner` the safe area's view stays inside the
/// bounds of that object's colliders, and with a `targetMargin` the follow
/// target never leaves the safe area, which wins over the confiner.
class VirtualCamera final : public Behaviour {
 public:
  VirtualCamera();
  ~VirtualCamera() override;

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  LensSettings lens;
  Vector3 followOffset{0.0f, 0.0f, -10.0f};
  Vector3 damping{1.0f, 1.0f, 1.0f};
  float lookAtDamping = 0.0f;
  /// The safe area in viewport fractions (0,0 bottom left; 1,1 top right).
  Vector2 safeAreaMin{0.0f, 0.0f};
  Vector2 safeAreaMax{1.0f, 1.0f};
  /// How far inside the safe area (viewport fraction) the follow target is
  /// held however fast it moves; negative: it may leave the picture.
  float targetMargin = -1.0f;
  /// Its colliders and its children's bound the view, taken at the depth of
  /// their centre. Where the safe area's view is wider than the bounds it is
  /// centred on them; where taller, it rests on their bottom (the ground).
  Ref<Transform> confiner;
  REFLECT(priority, follow, lookAt, lens, followOffset, damping, lookAtDamping, safeAreaMin, safeAreaMax,
          targetMargin, confiner)

  /// Active: its object is active in the hierarchy and it is enabled.
  bool isActive() const { return isActiveAndEnabled(); }
  /// Among cameras of equal priority the one activated last wins.
  std::uint64_t activationStamp() const { return activationStamp_; }
  /// Makes it the most recently activated camera of its priority.
  void MoveToTopOfPrioritySubqueue();
  /// The next update snaps to the target instead of damping towards it.
  void PreviousStateIsValid(bool valid) { previousStateValid_ = valid; }

  /// Computes this frame's state (called by the brain, with the aspect ratio
  /// of the real camera it frames for) and moves the transform there.
  void UpdateCameraState(float deltaTime, float aspect = 1.0f);
  const CameraState& state() const { return state_; }

  static const std::vector<VirtualCamera*>& all();

  void OnEnable() override;

 private:
  Vector3 Confined(const Vector3& position, const Quaternion& rotation, float aspect) const;
  Vector3 KeptOnTarget(const Vector3& position, const Quaternion& rotation, float aspect) const;
  /// The colliders of the confiner and its children, found again only when
  /// the hierarchy changes or the confiner is another.
  const std::vector<Ref<Collider>>& ConfinerColliders(const Transform& box) const;

  std::uint64_t activationStamp_ = 0;
  bool previousStateValid_ = false;
  CameraState state_;
  mutable StructureStamp confinerLookup_;
  mutable ObjectId confinerSeen_{};
  mutable std::vector<Ref<Collider>> confinerColliders_;
};

}  // namespace engine
