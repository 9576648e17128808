/*
 * The first instance to wake claims the static Ref; a later one destroys its own object.
 */
#include "game/framework/DontDestroySetter.h"

#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(DontDestroySetter)

void DontDestroySetter::Awake() {
  if (instance_ && instance_.Get() != this) {
    scene().Destroy(gameObject());
    return;
  }
  instance_ = engine::Ref<DontDestroySetter>(this);
}

// A duplicate's removal leaves the Ref alone.
void DontDestroySetter::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

}  // namespace game
