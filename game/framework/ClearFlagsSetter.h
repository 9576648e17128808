#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

/// Registers the goal objects under its parent when it becomes active.
class ClearFlagsSetter : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> goalFlagsParent;
  REFLECT(goalFlagsParent)
  void OnEnable() override;
};

}  // namespace game
