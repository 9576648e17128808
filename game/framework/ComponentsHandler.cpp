/*
 * Destroys the components in this subtree whose registered name equals typeNameToRemove. An
 * unknown name is logged and nothing is removed.
 */
#include "game/framework/ComponentsHandler.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(ComponentsHandler)

void ComponentsHandler::RemoveComponents() {
  if (!engine::TypeRegistry::Find(typeNameToRemove)) {
    Log::Error("Type not found: " + typeNameToRemove);
    return;
  }
  // Collected first, so destroying does not disturb the walk; a component already gone by its turn
  // is skipped.
  std::vector<engine::Ref<engine::Component>> doomed;
  for (engine::Component* c : GetComponentsInChildren<engine::Component>(true)) {
    if (engine::TypeRegistry::NameOf(*c) == typeNameToRemove) doomed.emplace_back(c);
  }
  for (auto& ref : doomed) {
    if (engine::Component* c = ref.Get()) {
      Log::Info("Removing component: " + typeNameToRemove);
      scene().DestroyImmediate(*c);
    }
  }
}

}  // namespace game
