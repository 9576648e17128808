#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

/// Authoring aid: removes every component of a named type from the subtree.
class ComponentsHandler : public engine::Behaviour {
 public:
  std::string typeNameToRemove;
  REFLECT(typeNameToRemove)
  void RemoveComponents();
};

}  // namespace game
