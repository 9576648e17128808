#pragma once
#include <memory>

#include "engine/core/Reflection.h"

namespace game {

/// One set of propulsion parameters. The field names are also the member
/// names the progress record stores, in this order.
struct PlayerParameter {
  float addYForcePermanent = 0;
  float addYForce = 0;
  float fartForce = 0;
  engine::Vector3 fartForceVector{0, 0, 0};
  float fartDuration = 0;
  float stopAddForceDuration = 0;
  float fartStartSpeed = 0;
  engine::Vector2 fartSize{0, 0};
  float pinWeight = 0;
  float muscleWeight = 0;
  float mass = 0;
  float drag = 0;
  REFLECT(addYForcePermanent, addYForce, fartForce, fartForceVector, fartDuration, stopAddForceDuration,
          fartStartSpeed, fartSize, pinWeight, muscleWeight, mass, drag)
};

/// A data asset holding one parameter set. Loaded assets are shared; copy before changing.
struct PlayerParameterScriptable {
  PlayerParameter parameters;
  REFLECT(parameters)
};

}  // namespace game
