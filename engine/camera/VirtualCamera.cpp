/*
 * Computes the pose of one virtual camera per update. Position is damped towards the follow
 * target, rotation towards the look-at target, and the position is then shifted sideways and
 * vertically to suit the confiner and the target margin. The result is stored as the state that
 * the brain reads and that the next update damps from. Enabling the camera clears that history, so
 * its first update jumps straight to its target.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

REGISTER_COMPONENT(VirtualCamera)

namespace {

std::vector<VirtualCamera*>& Registry() {
  struct VirtualCameras {
    std::vector<VirtualCamera*> all;
  };
  return Services::Current().Get<VirtualCameras>().all;
}

// One counter serves all cameras and starts at 1, so a later activation has the higher stamp and a
// camera never enabled, at 0, loses ties.
std::uint64_t NextStamp() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// The share of a gap closed in one step when `dampTime` seconds leave 1% of it.
float DampFactor(float dampTime, float deltaTime) {
  // Tested before the time step, so a rigid axis still snaps when the step is zero.
  if (dampTime <= 0.0f) return 1.0f;
  if (deltaTime <= 0.0f) return 0.0f;
  constexpr float kLogNegligibleResidual = 4.60517019f;  // ln(100)
  // Exponential decay makes the result independent of the frame rate: two half steps leave the
  // same gap as one whole step. With a damp time of 1 s, a step of 1/60 s closes about 7.4% of the
  // gap.
  return 1.0f - std::exp(-kLogNegligibleResidual * deltaTime / dampTime);
}

// A camera's axes, and the half size of its view per unit of depth.
struct ViewFrame {
  Vector3 right, up, forward;
  float halfHeightPerDepth, halfWidthPerDepth;

  ViewFrame(const Quaternion& rotation, float fieldOfView, float aspect)
      : right(rotation * Math::Right), up(rotation * Math::Up), forward(rotation * Math::Forward) {
    // At 60 degrees this is tan(30) = 0.577, so 10 units away the view reaches 5.77 units above
    // and below its centre.
    halfHeightPerDepth = std::tan(glm::radians(fieldOfView) * 0.5f);
    halfWidthPerDepth = halfHeightPerDepth * aspect;
  }
};

// How far to move a view along one axis so that [lo, hi] lies inside [boundLo, boundHi].
float ShiftInside(float lo, float hi, float boundLo, float boundHi, bool restOnLow) {
  // A view too large for the bounds cannot fit: [-8, 8] against [2, 10] moves by 6 to share its
  // centre, or by 10 to rest on the low edge. One that fits moves just far enough: [-8, 8] against
  // [-5, 20] moves by 3.
  if (hi - lo >= boundHi - boundLo) return restOnLow ? boundLo - lo : (boundLo + boundHi - lo - hi) * 0.5f;
  if (lo < boundLo) return boundLo - lo;
  if (hi > boundHi) return boundHi - hi;
  return 0.0f;
}

}  // namespace

VirtualCamera::VirtualCamera() { Registry().push_back(this); }

VirtualCamera::~VirtualCamera() { std::erase(Registry(), this); }

const std::vector<VirtualCamera*>& VirtualCamera::all() { return Registry(); }

void VirtualCamera::OnEnable() {
  activationStamp_ = NextStamp();
  previousStateValid_ = false;
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() { activationStamp_ = NextStamp(); }

const std::vector<Ref<Collider>>& VirtualCamera::ConfinerColliders(const Transform& box) const {
  const Scene& scene = box.gameObject().scene();
  // The cached list holds for one hierarchy state and one confiner. Only the list is cached; the
  // caller reads the colliders' bounds afresh, so moving colliders still count.
  if (confinerLookup_.Holds(scene) && confinerSeen_ == box.GetInstanceID()) return confinerColliders_;
  confinerColliders_.clear();
  for (Collider* c : box.gameObject().GetComponentsInChildren<Collider>(true)) confinerColliders_.emplace_back(c);
  confinerLookup_.Take(scene);
  confinerSeen_ = box.GetInstanceID();
  return confinerColliders_;
}

// Moves the position only along the view's right and up axes, so the distance to the bounds'
// centre along the view stays the same and the sizes measured at that depth remain right after the
// shift.
Vector3 VirtualCamera::Confined(const Vector3& position, const Quaternion& rotation, float aspect) const {
  Transform* box = confiner.Get();
  if (!box) return position;
  std::optional<Bounds> found;
  for (const Ref<Collider>& ref : ConfinerColliders(*box)) {
    Collider* c = ref.Get();
    if (!c) continue;
    // The first collider starts the box; growing a default one could wrongly take in the world's
    // origin.
    if (!found) found = c->bounds();
    found->Encapsulate(c->bounds());
  }
  if (!found) return position;
  const Bounds& bounds = *found;

  ViewFrame view(rotation, lens.fieldOfView, aspect);
  float depth = glm::dot(bounds.center - position, view.forward);
  // With the centre behind the camera or within the near plane there is no usable view size to
  // fit.
  if (depth <= lens.nearClipPlane) return position;
  // The bounds as the camera sees them: their extent along its right and up axes.
  float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  // The three bits of the counter choose the sign on each axis, giving all eight corners. A turned
  // camera can have its extremes at any of them.
  for (int corner = 0; corner < 8; ++corner) {
    Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    Vector3 offset = bounds.center + bounds.extents * sign - position;
    float along[2] = {glm::dot(offset, view.right), glm::dot(offset, view.up)};
    for (int axis = 0; axis < 2; ++axis) {
      lo[axis] = std::min(lo[axis], along[axis]);
      hi[axis] = std::max(hi[axis], along[axis]);
    }
  }
  float half[2] = {view.halfWidthPerDepth * depth, view.halfHeightPerDepth * depth};
  float shift[2];
  for (int axis = 0; axis < 2; ++axis) {
    // Maps viewport fractions 0 to 1 onto -1 to 1 around the view's centre: a safe area starting
    // at 0.1 begins at -0.8 of the half size.
    float viewLo = (2.0f * safeAreaMin[axis] - 1.0f) * half[axis];
    float viewHi = (2.0f * safeAreaMax[axis] - 1.0f) * half[axis];
    shift[axis] = ShiftInside(viewLo, viewHi, lo[axis], hi[axis], axis == 1);
  }
  return position + view.right * shift[0] + view.up * shift[1];
}

// Shifts the camera by just what the target exceeds the allowed range. With a half width of 8, a
// margin of 0.1 and a full safe area the range is -6.4 to 6.4, so a target at 7 moves the camera
// by 0.6 and ends up on the edge.
Vector3 VirtualCamera::KeptOnTarget(const Vector3& position, const Quaternion& rotation, float aspect) const {
  Transform* target = follow.Get();
  if (!target || targetMargin < 0.0f) return position;
  ViewFrame view(rotation, lens.fieldOfView, aspect);
  Vector3 offset = target->position() - position;
  float depth = glm::dot(offset, view.forward);
  if (depth <= lens.nearClipPlane) return position;
  float along[2] = {glm::dot(offset, view.right), glm::dot(offset, view.up)};
  float half[2] = {view.halfWidthPerDepth * depth, view.halfHeightPerDepth * depth};
  float move[2] = {0.0f, 0.0f};
  for (int axis = 0; axis < 2; ++axis) {
    float lo = (2.0f * (safeAreaMin[axis] + targetMargin) - 1.0f) * half[axis];
    float hi = (2.0f * (safeAreaMax[axis] - targetMargin) - 1.0f) * half[axis];
    // The two margins overlap and leave no range, so the target is held midway between them.
    if (lo > hi) {
      move[axis] = along[axis] - (lo + hi) * 0.5f;
    } else if (along[axis] < lo) {
      move[axis] = along[axis] - lo;
    } else if (along[axis] > hi) {
      move[axis] = along[axis] - hi;
    }
  }
  return position + view.right * move[0] + view.up * move[1];
}

void VirtualCamera::UpdateCameraState(float deltaTime, float aspect) {
  Transform& self = transform();
  Vector3 position = self.position();
  if (Transform* target = follow.Get()) {
    Vector3 desired = target->position() + followOffset;
    if (previousStateValid_) {
      // Damping starts from the last computed state, which includes any framing shift, and not
      // from the transform, which other code may have moved.
      Vector3 previous = state_.position;
      for (int axis = 0; axis < 3; ++axis) {
        position[axis] = previous[axis] + (desired[axis] - previous[axis]) * DampFactor(damping[axis], deltaTime);
      }
    } else {
      position = desired;
    }
  }

  Quaternion rotation = self.rotation();
  if (Transform* aim = lookAt.Get()) {
    Vector3 toTarget = aim->position() - position;
    // A target at the camera's own position gives no direction to look in, so the transform's
    // rotation stands.
    if (glm::length(toTarget) > 1e-5f) {
      Quaternion desired = Math::LookRotation(toTarget, Math::Up);
      rotation = previousStateValid_ ? Math::Slerp(state_.rotation, desired, DampFactor(lookAtDamping, deltaTime))
                                     : desired;
    }
  }

  // The order decides who wins: the target's margin is applied last and may push the view out of
  // the confiner again. The rotation is not recomputed, so a shift here can move the look-at
  // target off centre.
  if (aspect > 0.0f) position = KeptOnTarget(Confined(position, rotation, aspect), rotation, aspect);

  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  previousStateValid_ = true;
  // With none of the three set, the transform is the input and is left untouched.
  if (follow.Get() || lookAt.Get() || confiner.Get()) self.SetPositionAndRotation(position, rotation);
}

}  // namespace engine
