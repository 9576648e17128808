/*
 * Both visibility callbacks go through SetTargets, so the targets' active state follows whichever
 * callback came last.
 */
#include "game/content/ObjectUnsetter.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(ObjectUnsetter)

void ObjectUnsetter::SetTargets(bool active) {
  for (auto& target : targets) {
    // A reference that resolves to null is skipped, so the rest of the list still switches.
    if (auto* t = target.Get()) t->gameObject().SetActive(active);
  }
}

void ObjectUnsetter::OnBecameInvisible() {
  SetTargets(false);
  engine::Log::Info("ObjectUnsetter: " + gameObject().name() + " is invisible");
}

void ObjectUnsetter::OnBecameVisible() {
  SetTargets(true);
  engine::Log::Info("ObjectUnsetter: " + gameObject().name() + " is visible");
}

}  // namespace game
