#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(VirtualCamera)

namespace {

std::vector<VirtualCamera*>& Registry() {
  static std::vector<VirtualCamera*> list;
  return list;
}

std::uint64_t NextStamp() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// The share of a gap closed in one step when `dampTime` seconds leave 1% of it.
float DampFactor(float dampTime, float deltaTime) {
  if (dampTime <= 0.0f) return 1.0f;
  if (deltaTime <= 0.0f) return 0.0f;
  constexpr float kLogNegligibleResidual = 4.60517019f;  // ln(100)
  return 1.0f - std::exp(-kLogNegligibleResidual * deltaTime / dampTime);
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

void VirtualCamera::UpdateCameraState(float deltaTime) {
  Transform& self = transform();
  Vector3 position = self.position();
  if (Transform* target = follow.Get()) {
    Vector3 desired = target->position() + followOffset;
    if (previousStateValid_) {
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
    if (glm::length(toTarget) > 1e-5f) {
      Quaternion desired = Math::LookRotation(toTarget, Math::Up);
      rotation = previousStateValid_ ? Math::Slerp(state_.rotation, desired, DampFactor(lookAtDamping, deltaTime))
                                     : desired;
    }
  }

  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  previousStateValid_ = true;
  if (follow.Get() || lookAt.Get()) self.SetPositionAndRotation(position, rotation);
}

}  // namespace engine
