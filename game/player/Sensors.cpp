#include "game/player/Sensors.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(ItemDetector)
REGISTER_COMPONENT(LandDetector)

void ItemDetector::OnTriggerEnter(engine::Collider& other) {
  if (isFeverTimeItem_) return;
  Item* item = other.gameObject().GetComponent<Item>();
  if (!item) return;
  item->DoGetItemBehavior();
  isFeverTimeItem_ = true;
  StartRoutine(LowerNextFrame());
}

engine::Routine ItemDetector::LowerNextFrame() {
  co_await engine::NextFrame();
  isFeverTimeItem_ = false;
}

void LandDetector::OnCollisionEnter(const engine::Collision& collision) {
  if (isLanded_ || !collision.gameObject || !collision.gameObject->CompareTag("Ground")) return;
  isLanded_ = true;
  StartRoutine(LowerNextFrame());
}

engine::Routine LandDetector::LowerNextFrame() {
  co_await engine::NextFrame();
  isLanded_ = false;
}

}  // namespace game
