#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

/// Switches a list of objects off while its own renderer is off screen.
class ObjectUnsetter : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> targets;
  REFLECT(targets)

  void OnBecameInvisible() override;
  void OnBecameVisible() override;

 private:
  void SetTargets(bool active);
};

}  // namespace game
