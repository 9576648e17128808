/*
 * Makes jointed rigid bodies follow an animated skeleton and writes the simulated pose back onto
 * its bones. Calibrate records how bodies and bones sit relative to each other, and everything
 * later relies on those offsets. FixedUpdate restores the animated pose, moves the follow root,
 * closes overstretched joints, then pins each body and sets its joint drive. LateUpdate takes in
 * the new animated pose and maps the bodies onto the bones. Since the same bones serve as input
 * and output, the runtime records keep the animated pose apart from the pose last written.
 */
#include "engine/ragdoll/ActiveRagdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(ActiveRagdoll)

namespace {

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// A target that jumps further than this in one step was moved on purpose
// (a respawn), not animated: it gives the bodies no velocity.
constexpr float kTeleportDistance = 1.0f;

}  // namespace

// An explicitly assigned body wins over the one on the joint's object. The cache is keyed by the
// joint's instance id, so assigning another joint forces a new look-up, as does a cached handle
// that no longer yields a body.
Rigidbody* ActiveRagdoll::Muscle::body() const {
  if (Rigidbody* b = rigidbody.Get()) return b;
  ConfigurableJoint* j = joint.Get();
  if (!j) return nullptr;
  // Looked up once per joint: a look-up by type casts every component of the
  // object, and this runs for every muscle in every step.
  if (cachedBodyJoint_ == j->GetInstanceID()) {
    if (Rigidbody* b = cachedBody_.Get()) return b;
  }
  Rigidbody* b = j->GetComponent<Rigidbody>();
  cachedBody_ = b;
  cachedBodyJoint_ = j->GetInstanceID();
  return b;
}

// Returns the first match. The pointer goes into the muscles vector, so adding or removing muscles
// can invalidate it.
ActiveRagdoll::Muscle* ActiveRagdoll::FindMuscle(const std::string& name) {
  for (Muscle& m : muscles) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

void ActiveRagdoll::Awake() {
  if (!muscles.empty()) Calibrate();
}

// Compares counts only: replacing a muscle in place is not noticed and needs an explicit
// Calibrate.
bool ActiveRagdoll::NeedsCalibration() const { return runtime_.size() != muscles.size(); }

// Takes the current pose of bodies and bones as the matching rest pose and discards all earlier
// runtime state. A muscle without body or bone stays invalid and is left out of parentsFirst_,
// which the other passes walk.
void ActiveRagdoll::Calibrate() {
  runtime_.assign(muscles.size(), Runtime{});
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const Muscle& m = muscles[i];
    Runtime& r = runtime_[i];
    Rigidbody* b = m.body();
    Transform* t = m.target.Get();
    if (!b) faults.push_back("muscle \"" + m.name + "\" has no rigid body");
    if (!t) faults.push_back("muscle \"" + m.name + "\" has no target bone");
    if (!b || !t) continue;
    Quaternion targetInverse = Math::Inverse(t->rotation());
    // Offsets are kept in the bone's frame so they turn with it. An unrotated bone at (0, 1, 0)
    // with its body at (0, 1.2, 0) gives (0, 0.2, 0); once the bone is at (3, 1, 0), the body
    // belongs at (3, 1.2, 0).
    r.positionOffset = targetInverse * (b->transform().position() - t->position());
    r.rotationOffset = targetInverse * b->transform().rotation();
    Rigidbody* connected = nullptr;
    if (ConfigurableJoint* j = m.joint.Get()) connected = j->connectedBody.Get();
    if (connected) {
      for (std::size_t k = 0; k < muscles.size(); ++k) {
        if (k != i && muscles[k].body() == connected) r.connectedMuscle = static_cast<int>(k);
      }
      // The rest rotation is stored in the connected body's frame, or in world space without one.
      // Drive must express its target in the same frame.
      r.startRelative = Math::Inverse(connected->transform().rotation()) * b->transform().rotation();
      r.anchorInConnected = connected->transform().InverseTransformPoint(b->transform().TransformPoint(m.joint->anchor));
    } else {
      r.startRelative = b->transform().rotation();
    }
    r.animatedLocalPosition = t->localPosition();
    r.animatedLocalRotation = t->localRotation();
    // Remembered here because Drive overwrites the joint's spring and damper with weighted values.
    r.baseSpring = m.joint ? m.joint->slerpDrive.positionSpring : 0.0f;
    r.baseDamper = m.joint ? m.joint->slerpDrive.positionDamper : 0.0f;
    r.valid = true;
  }
  parentsFirst_.clear();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    if (runtime_[i].valid) parentsFirst_.push_back(i);
  }
  // Moving a bone moves its children, so Map must write parents before children. The stable sort
  // keeps the muscle order among bones of equal depth.
  std::stable_sort(parentsFirst_.begin(), parentsFirst_.end(), [&](std::size_t a, std::size_t b) {
    return Depth(*muscles[a].target) < Depth(*muscles[b].target);
  });
  // No frame has this number, so the next physics step restores the animated pose first.
  restoredFrame_ = -1;
  teleportPending_ = true;
  for (auto& fault : faults) Log::Error("ActiveRagdoll on " + gameObject().name() + ": " + fault);
}

// Tells new animation from the pose Map left behind. Exact comparison works because Map stores the
// values read back from the transform after its write.
void ActiveRagdoll::CaptureAnimatedPose() {
  for (std::size_t i : parentsFirst_) {
    Runtime& r = runtime_[i];
    Transform* t = muscles[i].target.Get();
    if (!t) continue;
    // A bone that no longer holds what mapping wrote has been posed again by the animation.
    if (!r.written || t->localPosition() != r.writtenLocalPosition || t->localRotation() != r.writtenLocalRotation) {
      r.animatedLocalPosition = t->localPosition();
      r.animatedLocalRotation = t->localRotation();
    }
  }
}

// Undoes Map on the bones it wrote. Without this, a bone the animation did not touch this frame
// would offer its simulated pose as the animated one. Clearing the flag makes a repeated call
// harmless.
void ActiveRagdoll::RestoreAnimatedPose() {
  CaptureAnimatedPose();
  for (std::size_t i : parentsFirst_) {
    Runtime& r = runtime_[i];
    Transform* t = muscles[i].target.Get();
    if (!t) continue;
    if (r.written) {
      t->SetLocalPosition(r.animatedLocalPosition);
      t->SetLocalRotation(r.animatedLocalRotation);
    }
    r.written = false;
  }
}

// Shifts the root sideways by the gap between the hips body and its bone, taking muscle 0 as the
// hips. Height comes from the lowest points instead: lowest body at 0.1 and lowest bone at 0 raise
// the root by 0.1.
void ActiveRagdoll::CarryAnimatedRoot() {
  Transform* root = followRoot.Get();
  if (!root || muscles.empty()) return;
  Transform* hipsTarget = muscles[0].target.Get();
  Rigidbody* hipsBody = muscles[0].body();
  if (!hipsTarget || !hipsBody) return;
  float lowestBody = hipsBody->position().y, lowestTarget = hipsTarget->position().y;
  for (auto& m : muscles) {
    Rigidbody* body = m.body();
    if (body) lowestBody = std::min(lowestBody, body->position().y);
    if (Transform* t = m.target.Get()) lowestTarget = std::min(lowestTarget, t->position().y);
  }
  Vector3 shift = hipsBody->position() - hipsTarget->position();
  shift.y = lowestBody - lowestTarget;
  if (!Finite(shift)) return;
  root->SetPosition(root->position() + shift);
  // Counted as the targets' own motion, the carry would hand each body its
  // own velocity back to hold, and any push (a bounce, the ground's friction
  // on a swinging leg) would grow without end. Only a drop counts, so that a
  // pinned body still falls.
  Vector3 followed{shift.x, std::max(shift.y, 0.0f), shift.z};
  // A shift of (0.3, -0.2, 0) adds (0.3, 0, 0), so only the drop of 0.2 remains visible as target
  // motion.
  for (Runtime& r : runtime_) r.lastTargetPosition += followed;
}

void ActiveRagdoll::FixedUpdate() {
  if (NeedsCalibration()) Calibrate();
  // Several physics steps can fall in one frame, but the bones change only between frames, so one
  // restore is enough.
  if (restoredFrame_ != Time::frameCount()) {
    RestoreAnimatedPose();
    restoredFrame_ = Time::frameCount();
  }
  CarryAnimatedRoot();
  HoldTogether();
  const float dt = Time::fixedDeltaTime();
  scratch_.Reset(muscles.size());
  std::vector<Vector3>& positions = scratch_.positions;
  std::vector<Quaternion>& rotations = scratch_.rotations;
  std::vector<char>& usable = scratch_.taken;
  // All desired poses are gathered before any muscle is driven, because Drive also reads the
  // desired rotation of the connected muscle.
  for (std::size_t i : parentsFirst_) {
    Transform* t = muscles[i].target.Get();
    if (!t) continue;
    Quaternion rotation = t->rotation();
    rotations[i] = rotation * runtime_[i].rotationOffset;
    positions[i] = t->position() + rotation * runtime_[i].positionOffset;
    // A skeleton squashed to nothing (a character shrunk away) gives no pose to follow.
    usable[i] = Finite(positions[i]) && Finite(rotations[i]);
  }
  for (std::size_t i : parentsFirst_) {
    if (!usable[i]) continue;
    int connected = runtime_[i].connectedMuscle;
    if (connected >= 0 && !usable[static_cast<std::size_t>(connected)]) continue;
    Runtime& r = runtime_[i];
    // The animation moves targets once a frame; their velocity is spread over the steps since.
    Vector3 velocity{0.0f};
    // A target that moves 0.06 on the third step since its last move, with dt 0.02, gets 0.06 /
    // (0.02 * 3) = 1 unit per second. That velocity survives one step without movement and becomes
    // zero on the second.
    if (r.hasLastTarget) {
      Vector3 moved = positions[i] - r.lastTargetPosition;
      r.stepsSinceTargetMoved += 1;
      if (glm::length(moved) > 1e-6f) {
        if (glm::length(moved) < kTeleportDistance) velocity = moved / (dt * static_cast<float>(r.stepsSinceTargetMoved));
        r.targetVelocity = velocity;
        r.stepsSinceTargetMoved = 0;
        r.lastTargetPosition = positions[i];
      } else if (r.stepsSinceTargetMoved > 1) {
        r.targetVelocity = Vector3(0.0f);
      }
      velocity = r.targetVelocity;
    } else {
      r.hasLastTarget = true;
      // The first sighting only sets the reference; there is no earlier position to derive a
      // velocity from.
      r.lastTargetPosition = positions[i];
    }
    Pin(i, positions[i], rotations[i], velocity, dt);
    Drive(i, rotations);
  }
}

void ActiveRagdoll::HoldTogether() {
  if (maxJointStretch <= 0.0f) return;
  // Parents come first, so each child is measured against a parent that has already been pulled
  // back.
  for (std::size_t i : parentsFirst_) {
    const Runtime& r = runtime_[i];
    ConfigurableJoint* joint = muscles[i].joint.Get();
    Rigidbody* body = muscles[i].body();
    Rigidbody* parent = joint ? joint->connectedBody.Get() : nullptr;
    if (r.connectedMuscle < 0 || !body || !parent || body->isKinematic) continue;
    Vector3 own = body->transform().TransformPoint(joint->anchor);
    Vector3 held = parent->transform().TransformPoint(r.anchorInConnected);
    Vector3 gap = own - held;
    float length = glm::length(gap);
    // Written as a negation so that a NaN length is skipped as well.
    if (!(length > maxJointStretch)) continue;
    Vector3 away = gap / length;
    // Closes only the excess: a gap of 0.15 with a limit of 0.05 moves the body by 0.1.
    body->SetPosition(body->position() - away * (length - maxJointStretch));
    Vector3 relative = body->velocity() - parent->velocity();
    float separating = glm::dot(relative, away);
    // Removes just the speed that widens the gap; sideways and closing motion are kept.
    if (separating > 0.0f) body->SetVelocity(body->velocity() - away * separating);
  }
}

void ActiveRagdoll::Pin(std::size_t index, const Vector3& targetPosition, const Quaternion& targetRotation,
                        const Vector3& targetVelocity, float dt) {
  const Muscle& m = muscles[index];
  Rigidbody* b = m.body();
  if (!b || b->isKinematic || !b->isActiveAndEnabled() || dt <= 0.0f) return;
  float weight = Mathf::Clamp01(pinWeight * m.pinWeight);
  // The exponent bends the weight's curve: weight 0.5 with pinPow 2 gives 0.25. The falloff then
  // weakens distant bodies, so a falloff of 5 at distance 1 divides the strength by 6.
  float strength = std::pow(weight, std::max(0.0f, pinPow));
  if (strength <= 0.0f) return;
  Vector3 offset = targetPosition - b->position();
  if (pinDistanceFalloff > 0.0f) strength /= 1.0f + glm::dot(offset, offset) * pinDistanceFalloff;
  // The velocity that reaches the target in one step, blended in by the strength.
  Vector3 change = (offset / dt + targetVelocity - b->velocity()) * strength;
  // VelocityChange leaves mass out. With an offset of 0.1, dt 0.02, body and target at rest and
  // strength 0.5, the change is 5 * 0.5 = 2.5 units per second.
  b->AddForce(change, ForceMode::VelocityChange);

  float angular = strength * Mathf::Clamp01(angularPinning);
  if (angular <= 0.0f) return;
  // Otherwise only the muscles turn a body; this holds its rotation the way its position is held.
  Quaternion error = targetRotation * Math::Inverse(b->rotation());
  // q and -q are the same rotation; a non-negative w picks the short way round, so 350 degrees
  // becomes 10 the other way.
  if (error.w < 0.0f) error = -error;
  Vector3 axis{error.x, error.y, error.z};
  float sine = glm::length(axis);
  // atan2 yields half the angle, and dividing by the sine normalises the axis. Near zero the sine
  // equals the half angle, so doubling the axis gives the same result without the division.
  Vector3 rotationVector = sine > 1e-6f ? axis * (2.0f * std::atan2(sine, error.w) / sine) : axis * 2.0f;
  b->AddTorque((rotationVector / dt - b->angularVelocity()) * angular, ForceMode::VelocityChange);
}

void ActiveRagdoll::Drive(std::size_t index, const std::vector<Quaternion>& desiredRotations) {
  const Muscle& m = muscles[index];
  const Runtime& r = runtime_[index];
  ConfigurableJoint* j = m.joint.Get();
  if (!j) return;
  float weight = Mathf::Clamp01(muscleWeight * m.muscleWeight);
  // Spring and damper are chosen as a pair: a joint calibrated without a spring takes both from
  // the component. A base spring of 200 at weight 0.5 drives with 100.
  float spring = r.baseSpring > 0.0f ? r.baseSpring : muscleSpring;
  float damper = r.baseSpring > 0.0f ? r.baseDamper : muscleDamper;
  j->rotationDriveMode = RotationDriveMode::Slerp;
  j->slerpDrive.positionSpring = spring * weight;
  j->slerpDrive.positionDamper = damper * weight;

  Quaternion desired = desiredRotations[index];
  Quaternion relative;
  // Relative to where the parent should be, not where it is, so a lagging parent does not distort
  // the joint's target. A connected body that is no muscle has no desired rotation, so its actual
  // one is used.
  if (r.connectedMuscle >= 0) {
    relative = Math::Inverse(desiredRotations[static_cast<std::size_t>(r.connectedMuscle)]) * desired;
  } else if (Rigidbody* connected = j->connectedBody.Get()) {
    relative = Math::Inverse(connected->rotation()) * desired;
  } else {
    relative = desired;
  }
  j->SetTargetRotationLocal(relative, r.startRelative);
}

void ActiveRagdoll::LateUpdate() {
  if (NeedsCalibration()) Calibrate();
  // Must precede Teleport and Map: both read the bones as the animated pose, and Map then
  // overwrites them.
  RestoreAnimatedPose();
  if (teleportPending_) {
    // The first animated pose may be far from the rest pose the ragdoll was
    // built in; starting there spares the joints a violent first swing.
    teleportPending_ = false;
    Teleport();
  }
  Map();
}

// Puts the bodies on the animated pose at rest. Forgetting the last target keeps the next step
// from reading the jump as target motion.
void ActiveRagdoll::Teleport() {
  for (std::size_t i : parentsFirst_) {
    Transform* t = muscles[i].target.Get();
    Rigidbody* b = muscles[i].body();
    if (!t || !b) continue;
    Quaternion rotation = t->rotation();
    Quaternion bodyRotation = rotation * runtime_[i].rotationOffset;
    Vector3 bodyPosition = t->position() + rotation * runtime_[i].positionOffset;
    if (!Finite(bodyPosition) || !Finite(bodyRotation)) continue;
    b->SetPosition(bodyPosition);
    b->SetRotation(bodyRotation);
    b->SetVelocity(Vector3(0.0f));
    b->SetAngularVelocity(Vector3(0.0f));
    runtime_[i].hasLastTarget = false;
  }
}

void ActiveRagdoll::Map() {
  // Each bone's blend of its animated and its physical world pose, all taken
  // before any bone moves, so a half-mapped child sits halfway between the two.
  scratch_.Reset(muscles.size());
  std::vector<Vector3>& positions = scratch_.positions;
  std::vector<Quaternion>& rotations = scratch_.rotations;
  std::vector<char>& mapped = scratch_.taken;
  for (std::size_t i : parentsFirst_) {
    const Muscle& m = muscles[i];
    Transform* t = m.target.Get();
    Rigidbody* b = m.body();
    float weight = Mathf::Clamp01(mappingWeight * m.mappingWeight);
    if (!t || !b || weight <= 0.0f) continue;
    const Runtime& r = runtime_[i];
    Transform& bodyTransform = b->transform();
    // Inverts the calibration: the body's rotation was the bone's times the offset, so the offset
    // is undone first, and the position offset is then turned by the recovered bone rotation.
    Quaternion boneRotation = bodyTransform.rotation() * Math::Inverse(r.rotationOffset);
    Vector3 bonePosition = bodyTransform.position() - boneRotation * r.positionOffset;
    // Weight 0.25 with the animated bone at x 0 and the simulated one at x 4 places it at x 1.
    if (weight < 1.0f) {
      bonePosition = Math::Lerp(t->position(), bonePosition, weight);
      boneRotation = Math::Slerp(t->rotation(), boneRotation, weight);
    }
    if (!Finite(bonePosition) || !Finite(boneRotation)) continue;
    positions[i] = bonePosition;
    rotations[i] = boneRotation;
    mapped[i] = 1;
  }
  for (std::size_t i : parentsFirst_) {
    if (!mapped[i]) continue;
    Transform* t = muscles[i].target.Get();
    Runtime& r = runtime_[i];
    Vector3 previousPosition = t->localPosition();
    Quaternion previousRotation = t->localRotation();
    t->SetPositionAndRotation(positions[i], rotations[i]);
    if (!Finite(t->localPosition()) || !Finite(t->localRotation())) {
      // Under a parent scaled to nothing the bone has no local pose for that world pose.
      t->SetLocalPosition(previousPosition);
      t->SetLocalRotation(previousRotation);
      // The bone stays unmarked as written, so the next capture treats its local pose as animated.
      continue;
    }
    r.written = true;
    r.writtenLocalPosition = t->localPosition();
    r.writtenLocalRotation = t->localRotation();
  }
}

}  // namespace engine
