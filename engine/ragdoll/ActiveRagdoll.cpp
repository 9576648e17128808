#include "engine/ragdoll/ActiveRagdoll.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

REGISTER_COMPONENT(ActiveRagdoll)

void ActiveRagdoll::Awake() {
  rest_.clear();
  for (auto& m : muscles) {
    Rest r;
    if (m.rigidbody) r.bodyLocal = m.rigidbody->transform().localRotation();
    if (m.target) r.targetLocal = m.target->localRotation();
    rest_.push_back(r);
  }
  if (!muscles.empty() && muscles[0].target && targetRoot) {
    rootOffset_ = targetRoot->position() - muscles[0].target->position();
    lowestRest_ = 0;
    bool first = true;
    for (auto& m : muscles) {
      if (!m.target || !m.rigidbody) continue;
      float h = m.target->position().y - targetRoot->position().y;
      if (first || h < lowestRest_) lowestRest_ = h;
      first = false;
    }
  }
}

const ActiveRagdoll::Muscle* ActiveRagdoll::FindMuscle(const std::string& name) const {
  for (auto& m : muscles) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

void ActiveRagdoll::CarryTargetAlong() {
  if (muscles.empty() || !targetRoot || !muscles[0].rigidbody) return;
  // Upright, turned only about y like the body: the pose stands wherever the body is.
  Vector3 forward = muscles[0].rigidbody->rotation() * Math::Forward;
  forward.y = 0;
  Quaternion yaw = glm::dot(forward, forward) > 1e-6f ? Math::LookRotation(forward) : targetRoot->rotation();
  targetRoot->SetRotation(yaw);
  // The pose stands on the lowest body: over the hips, as high as the feet allow,
  // so a character lying down is pulled up onto its feet, never into the ground.
  float lowest = muscles[0].rigidbody->position().y;
  for (auto& m : muscles) {
    if (m.rigidbody) lowest = std::min(lowest, m.rigidbody->position().y);
  }
  Vector3 at = muscles[0].rigidbody->position() + rootOffset_;
  at.y = lowest - lowestRest_;
  targetRoot->SetPosition(at);
}

void ActiveRagdoll::FixedUpdate() {
  CarryTargetAlong();
  float pin = Mathf::Clamp01(pinWeight);
  float muscle = Mathf::Clamp01(muscleWeight);
  // Damping against the root's motion, so a falling or flying body keeps its momentum.
  Vector3 rootVelocity = !muscles.empty() && muscles[0].rigidbody ? muscles[0].rigidbody->velocity() : Vector3(0.0f);
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    Muscle& m = muscles[i];
    Rigidbody* body = m.rigidbody.Get();
    Transform* target = m.target.Get();
    if (!body || !target) continue;
    // A driven body must not fall asleep: its drives and pins act every step.
    if (pin > 0 || muscle > 0) body->WakeUp();
    if (ConfigurableJoint* joint = m.joint.Get()) {
      joint->slerpDrive.positionSpring = muscleSpring * muscle * body->mass;
      joint->slerpDrive.positionDamper = muscleDamper * muscle * body->mass;
      // Clip rotations are relative to the bone's rest pose; the body turns by the same amount from its own.
      Quaternion delta = glm::inverse(rest_[i].targetLocal) * target->localRotation();
      joint->SetTargetRotationLocal(rest_[i].bodyLocal * delta, rest_[i].bodyLocal);
    }
    if (pin > 0) {
      Vector3 toTarget = target->position() - body->position();
      Vector3 accel = (toTarget * pinSpring - (body->velocity() - rootVelocity) * pinDamper) * pin;
      float length = glm::length(accel);
      float cap = maxPinAcceleration * pin;
      if (length > cap && length > 0) accel *= cap / length;
      body->AddForce(accel, ForceMode::Acceleration);
    }
  }
}

}  // namespace engine
