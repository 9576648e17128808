#include "game/content/LevelObjectContainer.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeRegistry.h"

REGISTER_COMPONENT(GameClearFlagsParent)
REGISTER_COMPONENT(GameOverFlagsParent)
REGISTER_COMPONENT(Gimics)

void LevelObjectContainer::Init() {
  for (::ManualUpdate* u : GetComponentsInChildren<::ManualUpdate>(true)) updates_.emplace_back(u);
  for (::ManualFixedUpdate* f : GetComponentsInChildren<::ManualFixedUpdate>(true)) fixedUpdates_.emplace_back(f);
  for (::ManualStart* s : GetComponentsInChildren<::ManualStart>(true)) {
    auto* owner = dynamic_cast<engine::Object*>(s);
    engine::Guarded(owner, "ManualStart", [&] { s->ManualStart(); });
  }
}

void LevelObjectContainer::ManualUpdate() {
  for (auto& ref : updates_) {
    if (::ManualUpdate* u = ref.Get()) engine::Guarded(dynamic_cast<engine::Object*>(u), "ManualUpdate", [&] { u->ManualUpdate(); });
  }
}

void LevelObjectContainer::ManualFixedUpdate() {
  for (auto& ref : fixedUpdates_) {
    if (::ManualFixedUpdate* f = ref.Get()) {
      engine::Guarded(dynamic_cast<engine::Object*>(f), "ManualFixedUpdate", [&] { f->ManualFixedUpdate(); });
    }
  }
}
