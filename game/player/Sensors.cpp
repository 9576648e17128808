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

namespace {
bool IsGround(const engine::Collision& collision) {
  return collision.gameObject && collision.gameObject->CompareTag("Ground");
}
}  // namespace

void LandDetector::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsGround(collision)) return;
  ++groundContacts_;
  if (isLanded_) return;
  isLanded_ = true;
  StartRoutine(LowerNextFrame());
}

void LandDetector::OnCollisionExit(const engine::Collision& collision) {
  if (IsGround(collision) && groundContacts_ > 0) --groundContacts_;
}

engine::Routine LandDetector::LowerNextFrame() {
  co_await engine::NextFrame();
  isLanded_ = false;
}

}  // namespace game
