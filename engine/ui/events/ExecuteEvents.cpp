/*
 * Filters event receivers: the object must be active in the hierarchy, and a Behaviour must also
 * be enabled.
 */
#include "engine/ui/events/ExecuteEvents.h"

namespace engine::ExecuteEvents::detail {

bool ShouldSendToComponent(const Component& component) {
  if (!component.gameObject().activeInHierarchy()) return false;
  if (auto* behaviour = dynamic_cast<const Behaviour*>(&component)) return behaviour->enabled();
  return true;
}

}  // namespace engine::ExecuteEvents::detail
