/*
 * Shared groundwork for input modules: focus checks, hit and ancestor searches, hover tracking and
 * a reusable event record. Hover changes compare the parent chains of the old and new targets, so
 * only objects that differ get exit or enter events. Handlers may destroy objects while events go
 * out, so chains are held as weak handles and checked before each delivery.
 */
#include "engine/ui/events/BaseInputModule.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace engine {

namespace {
// Lists objects from the deepest upwards and leaves out stop itself; a null stop runs to the root,
// and a null from gives an empty list.
std::vector<Ref<GameObject>> ChainUpTo(GameObject* from, GameObject* stop) {
  std::vector<Ref<GameObject>> chain;
  for (GameObject* t = from; t && t != stop; t = t->parentObject()) chain.emplace_back(t);
  return chain;
}
}  // namespace

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

bool BaseInputModule::IsDesktopPlatform() {
#if defined(__ANDROID__) || defined(__IPHONE_OS_VERSION_MIN_REQUIRED)
  return false;
#else
  return true;
#endif
}

bool BaseInputModule::ShouldIgnoreEventsOnNoFocus() const {
  if (!IsDesktopPlatform()) return false;
  EventSystem* es = eventSystem();
  // Without an event system on this object, the application's own focus state decides.
  return es ? !es->isFocused() : !Input::applicationFocused();
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates) {
  for (const RaycastResult& r : candidates) {
    if (r.gameObject) return r;
  }
  return {};
}

// Walks up from a and tests each step against the whole chain of b, so the first match is the
// nearest. The result is null when either is null or they share no root.
GameObject* BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b) {
  for (GameObject* x = a; x; x = x->parentObject()) {
    for (GameObject* y = b; y; y = y->parentObject()) {
      if (x == y) return x;
    }
  }
  return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
  std::erase_if(data.hovered, [](const Ref<GameObject>& h) { return !h; });
  // With either end missing there is no common ancestor to stop at, so everything still hovered
  // gets its exit.
  if (!newEnterTarget || !data.pointerEnter) {
    // Deepest first: the entered object, up its parents, then anything else still hovered.
    auto hovered = ChainUpTo(data.pointerEnter.Get(), nullptr);
    for (auto& h : data.hovered) {
      if (std::find(hovered.begin(), hovered.end(), h) == hovered.end()) hovered.push_back(h);
    }
    for (auto& h : hovered) {
      // An ancestor missing from hovered was never entered, so it is sent no exit.
      bool wasHovered = std::find(data.hovered.begin(), data.hovered.end(), h) != data.hovered.end();
      if (wasHovered && h) ExecuteEvents::Execute(h.Get(), data, ExecuteEvents::pointerExitHandler);
    }
    data.hovered.clear();
    if (!newEnterTarget) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnterTarget) return;

  // Moving between two children of one panel exits the first child and enters the second; the
  // panel is the common root and hears nothing.
  GameObject* commonRoot = FindCommonRoot(data.pointerEnter.Get(), newEnterTarget);
  Ref<GameObject> target(newEnterTarget);
  for (auto& left : ChainUpTo(data.pointerEnter.Get(), commonRoot)) {
    GameObject* go = left.Get();
    if (!go) continue;
    ExecuteEvents::Execute(go, data, ExecuteEvents::pointerExitHandler);
    std::erase_if(data.hovered, [go](const Ref<GameObject>& h) { return h.Get() == go; });
  }
  // Set before the enter events so handlers read the new target. If an exit handler destroyed it,
  // the handle is null and the chain below is empty.
  data.pointerEnter = target;
  for (auto& entered : ChainUpTo(target.Get(), commonRoot)) {
    GameObject* go = entered.Get();
    if (!go) continue;
    ExecuteEvents::Execute(go, data, ExecuteEvents::pointerEnterHandler);
    data.hovered.push_back(entered);
  }
}

BaseEventData& BaseInputModule::GetBaseEventData() {
  if (!baseEventData_ || baseEventData_->eventSystem() != eventSystem()) {
    baseEventData_ = std::make_unique<BaseEventData>(eventSystem());
  }
  // Callers share one record, so each call clears the used mark left by the previous one.
  baseEventData_->Reset();
  return *baseEventData_;
}

bool BaseInputModule::SendUpdateEventToSelectedObject() {
  EventSystem* es = eventSystem();
  if (!es || !es->currentSelectedGameObject()) return false;
  BaseEventData& data = GetBaseEventData();
  ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::updateSelectedHandler);
  return data.used();
}

}  // namespace engine
