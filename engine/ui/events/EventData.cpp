/*
 * Out-of-line parts of the event records. Selection and module queries are forwarded to the event
 * system the record was made with, and give null or do nothing without one.
 */
#include "engine/ui/events/EventData.h"

#include <fmt/format.h>

#include "engine/ui/events/BaseRaycaster.h"
#include "engine/ui/events/EventSystem.h"

namespace engine {

bool RaycastResult::isValid() const { return module && gameObject; }

BaseInputModule* BaseEventData::currentInputModule() const {
  return eventSystem_ ? eventSystem_->currentInputModule() : nullptr;
}

GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* object) const {
  // This record travels on to the deselect and select handlers, which may mark it used; hence the
  // const_cast.
  if (eventSystem_) eventSystem_->SetSelectedGameObject(object, const_cast<BaseEventData*>(this));
}

void PointerEventData::SetPointerPress(GameObject* object) {
  // Repeating the same object keeps the history: after A then B, lastPress is A, and setting B
  // again leaves it A. Setting null counts as a change, so B then becomes lastPress.
  if (pointerPress_.Get() == object) return;
  lastPress_ = pointerPress_;
  pointerPress_ = Ref<GameObject>(object);
}

std::string PointerEventData::ToString() const {
  auto name = [](const Ref<GameObject>& r) { return r ? r->name() : std::string("none"); };
  return fmt::format(
      "pointer {}: position ({}, {}), delta ({}, {}), press position ({}, {}), enter {}, press {}, drag {}, "
      "eligible for click {}, click count {}, dragging {}, current hit {}",
      pointerId, position.x, position.y, delta.x, delta.y, pressPosition.x, pressPosition.y, name(pointerEnter),
      name(pointerPress_), name(pointerDrag), eligibleForClick, clickCount, dragging,
      name(pointerCurrentRaycast.gameObject));
}

}  // namespace engine
