/*
 * Turns physics messages into state that other code can poll. In both sensors the message handler
 * raises a flag and starts a LowerNextFrame routine that clears it, so a reader has to look before
 * that routine resumes. LandDetector also keeps a list of touched ground colliders, which answers
 * isOnGround independently of the flag.
 */
#include "game/player/Sensors.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(ItemDetector)
REGISTER_COMPONENT(LandDetector)

void ItemDetector::OnTriggerEnter(engine::Collider& other) {
  // While the flag is up, further items are ignored and do not get their behavior run by this
  // sensor.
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

bool StillThere(const engine::Ref<engine::Collider>& ground) {
  engine::Collider* c = ground.Get();
  return c && c->isActiveAndEnabled();
}
}  // namespace

bool LandDetector::isOnGround() const { return std::any_of(grounds_.begin(), grounds_.end(), StillThere); }

void LandDetector::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsGround(collision)) return;
  // Dropping dead entries here keeps the list from growing when a ground vanished without an exit
  // message.
  std::erase_if(grounds_, [](const auto& g) { return !StillThere(g); });
  grounds_.emplace_back(collision.collider);
  // A second ground touched while the flag is up is still listed above, but neither moves the
  // landing point nor starts another routine.
  if (isLanded_) return;
  isLanded_ = true;
  landingPoint_ = collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
  StartRoutine(LowerNextFrame());
}

void LandDetector::OnCollisionExit(const engine::Collision& collision) {
  // The parting of a ground that is going away may come without it.
  auto gone = std::find_if(grounds_.begin(), grounds_.end(), [&](const auto& g) {
    return g.Get() == collision.collider.Get() || !StillThere(g);
  });
  if (gone != grounds_.end()) grounds_.erase(gone);
}

// Switched off, the body leaves every contact, and its partings may not reach a sensor that is off.
void LandDetector::OnDisable() { grounds_.clear(); }

engine::Routine LandDetector::LowerNextFrame() {
  co_await engine::NextFrame();
  isLanded_ = false;
}

}  // namespace game
