/*
 * Declares one small interface per UI event, so a component inherits just those it wants to
 * receive. Pointer and drag events carry a PointerEventData, while selection, submit and cancel
 * carry the plain BaseEventData. The shared base is inherited virtually, so a component with
 * several interfaces, such as Toggle, still holds a single IEventSystemHandler and converts to it
 * without ambiguity.
 */
#pragma once
#include "engine/ui/events/EventData.h"

namespace engine {

/// Components take UI events by implementing these interfaces; the event
/// system finds them on the object under the pointer or up its parents.
struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};

struct IPointerEnterHandler : virtual IEventSystemHandler {
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
// On a move between objects, exits go out deepest first, before the new target's enters.
struct IPointerExitHandler : virtual IEventSystemHandler {
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// The record names the button, and handlers filter it themselves: Toggle ignores all but Left.
struct IPointerClickHandler : virtual IEventSystemHandler {
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
// Calling Use() here makes SendUpdateEventToSelectedObject return true.
struct IUpdateSelectedHandler : virtual IEventSystemHandler {
  virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
// By now the new object is already the current selection; selecting another from here is refused
// and logged.
struct ISelectHandler : virtual IEventSystemHandler {
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
// Runs while the old object is still the current selection.
struct IDeselectHandler : virtual IEventSystemHandler {
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
struct ISubmitHandler : virtual IEventSystemHandler {
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
struct ICancelHandler : virtual IEventSystemHandler {
  virtual void OnCancel(BaseEventData& eventData) = 0;
};

}  // namespace engine
