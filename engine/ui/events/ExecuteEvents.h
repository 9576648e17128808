#pragma once
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {

/// Delivery of UI events to the handler components of an object or of the
/// nearest ancestor that has one. Handlers are the object's active, enabled
/// components implementing the event's interface; each call runs behind the
/// error boundary, so a throwing handler is a log line and the others still run.
namespace ExecuteEvents {

/// One kind of event: which interface takes it, and how it is called.
template <class H>
struct EventFunction {
  using Handler = H;
  const char* name;
  void (*call)(H& handler, BaseEventData& eventData);
};

/// The record as the type an event expects; a wrong kind is an error, not a bad cast.
template <class T>
T& ValidateEventData(BaseEventData& data) {
  if (auto* typed = dynamic_cast<T*>(&data)) return *typed;
  throw std::invalid_argument(std::string("event data is not a ") + typeid(T).name());
}

#define ENGINE_POINTER_EVENT(var, Iface, Method)                                                             \
  inline constexpr EventFunction<Iface> var{#Method, [](Iface& h, BaseEventData& d) {                          \
                                              h.Method(ValidateEventData<PointerEventData>(d));               \
                                            }};
#define ENGINE_BASE_EVENT(var, Iface, Method) \
  inline constexpr EventFunction<Iface> var{#Method, [](Iface& h, BaseEventData& d) { h.Method(d); }};

ENGINE_POINTER_EVENT(pointerEnterHandler, IPointerEnterHandler, OnPointerEnter)
ENGINE_POINTER_EVENT(pointerExitHandler, IPointerExitHandler, OnPointerExit)
ENGINE_POINTER_EVENT(pointerDownHandler, IPointerDownHandler, OnPointerDown)
ENGINE_POINTER_EVENT(pointerUpHandler, IPointerUpHandler, OnPointerUp)
ENGINE_POINTER_EVENT(pointerClickHandler, IPointerClickHandler, OnPointerClick)
ENGINE_POINTER_EVENT(initializePotentialDrag, IInitializePotentialDragHandler, OnInitializePotentialDrag)
ENGINE_POINTER_EVENT(beginDragHandler, IBeginDragHandler, OnBeginDrag)
ENGINE_POINTER_EVENT(dragHandler, IDragHandler, OnDrag)
ENGINE_POINTER_EVENT(endDragHandler, IEndDragHandler, OnEndDrag)
ENGINE_POINTER_EVENT(dropHandler, IDropHandler, OnDrop)
ENGINE_POINTER_EVENT(scrollHandler, IScrollHandler, OnScroll)
ENGINE_BASE_EVENT(updateSelectedHandler, IUpdateSelectedHandler, OnUpdateSelected)
ENGINE_BASE_EVENT(selectHandler, ISelectHandler, OnSelect)
ENGINE_BASE_EVENT(deselectHandler, IDeselectHandler, OnDeselect)
ENGINE_BASE_EVENT(submitHandler, ISubmitHandler, OnSubmit)
ENGINE_BASE_EVENT(cancelHandler, ICancelHandler, OnCancel)

#undef ENGINE_POINTER_EVENT
#undef ENGINE_BASE_EVENT

namespace detail {
/// Components of `target` that may receive events now.
bool ShouldSendToComponent(const Component& component);
}  // namespace detail

/// The components of `target` that take H, in component order.
template <class H>
std::vector<Ref<Component>> GetEventList(GameObject* target) {
  std::vector<Ref<Component>> out;
  if (!target || !target->activeInHierarchy()) return out;
  for (auto& c : target->components()) {
    if (dynamic_cast<H*>(c.get()) && detail::ShouldSendToComponent(*c)) out.emplace_back(c.get());
  }
  return out;
}

/// Sends the event to every handler on `target`; true if there was one.
template <class H>
bool Execute(GameObject* target, BaseEventData& eventData, const EventFunction<H>& function) {
  auto handlers = GetEventList<H>(target);
  for (auto& ref : handlers) {
    // An earlier handler may have destroyed or disabled this one.
    Component* component = ref.Get();
    if (!component || !detail::ShouldSendToComponent(*component)) continue;
    H* handler = dynamic_cast<H*>(component);
    Guarded(component, function.name, [&] { function.call(*handler, eventData); });
  }
  return !handlers.empty();
}

template <class H>
bool CanHandleEvent(GameObject* object) {
  return !GetEventList<H>(object).empty();
}

/// The object itself or the nearest ancestor that takes H; null if none.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
  for (GameObject* go = root; go; go = go->parentObject()) {
    if (CanHandleEvent<H>(go)) return go;
  }
  return nullptr;
}

/// Sends the event to the first object, from `root` up its parents, that
/// takes it; returns that object, or null.
template <class H>
GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& eventData, const EventFunction<H>& function) {
  std::vector<Ref<GameObject>> chain;
  for (GameObject* go = root; go; go = go->parentObject()) chain.emplace_back(go);
  for (auto& ref : chain) {
    GameObject* go = ref.Get();
    if (go && Execute(go, eventData, function)) return ref.Get();
  }
  return nullptr;
}

}  // namespace ExecuteEvents
}  // namespace engine
