#pragma once
#include "engine/core/Reflection.h"

namespace engine {

/// How two surfaces' coefficients are combined. When the two sides disagree
/// the mode of higher priority wins: Average < Minimum < Multiply < Maximum.
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

/// Surface properties of a collider, held by value.
struct PhysicMaterial {
  /// The rigid-body solver has one friction coefficient per contact; it uses
  /// the combined dynamic friction. staticFriction is kept for templates and callers.
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
  REFLECT(dynamicFriction, staticFriction, bounciness, frictionCombine, bounceCombine)

  friend bool operator==(const PhysicMaterial&, const PhysicMaterial&) = default;

  /// The coefficient a contact between two materials uses.
  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace engine
