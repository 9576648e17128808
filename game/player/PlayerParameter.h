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

/// What the shipped default set (PlayerParameters/22) holds, for when no set can be read at all.
inline PlayerParameter BuiltInPlayerParameter() {
  PlayerParameter p;
  p.addYForce = 70;
  p.fartForce = 130;
  p.fartForceVector = {60, 40, 0};
  p.fartDuration = 0.4f;
  p.stopAddForceDuration = 0.2f;
  p.fartStartSpeed = 6;
  p.fartSize = {0.5f, 0.9f};
  p.pinWeight = 1;
  p.muscleWeight = 1;
  p.mass = 4;
  p.drag = 0.4f;
  return p;
}

}  // namespace game
