#include "game/content/LevelObjectContainer.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeRegistry.h"

REGISTER_COMPONENT(GameClearFlagsParent)
REGISTER_COMPONENT(GameOverFlagsParent)
REGISTER_COMPONENT(Gimics)

void LevelObjectContainer::Init() {
  for (IManualUpdate* u : GetComponentsInChildren<IManualUpdate>(true)) updates_.emplace_back(u);
  for (IManualFixedUpdate* f : GetComponentsInChildren<IManualFixedUpdate>(true)) fixedUpdates_.emplace_back(f);
  for (IManualStart* s : GetComponentsInChildren<IManualStart>(true)) {
    auto* owner = dynamic_cast<engine::Object*>(s);
    engine::Guarded(owner, "ManualStart", [&] { s->ManualStart(); });
  }
}

void LevelObjectContainer::ManualUpdate() {
  for (auto& ref : updates_) {
    if (IManualUpdate* u = ref.Get()) engine::Guarded(dynamic_cast<engine::Object*>(u), "ManualUpdate", [&] { u->ManualUpdate(); });
  }
}

void LevelObjectContainer::ManualFixedUpdate() {
  for (auto& ref : fixedUpdates_) {
    if (IManualFixedUpdate* f = ref.Get()) {
      engine::Guarded(dynamic_cast<engine::Object*>(f), "ManualFixedUpdate", [&] { f->ManualFixedUpdate(); });
    }
  }
}
