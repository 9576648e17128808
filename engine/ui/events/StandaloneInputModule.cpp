/*
 * Turns each frame's touches, mouse buttons and keys into events, using the records and the hover
 * and drag steps of its base class. UpdateModule tracks focus and mouse movement, which
 * ShouldActivateModule reads; Process then sends the events. Touch and mouse meet in Press and
 * Release: Press stores the pressed object, click count and drag target in the pointer's record,
 * and Release reads and clears them. Handlers may destroy objects at any step, so targets are held
 * in Refs or looked up again between events.
 */
#include "engine/ui/events/StandaloneInputModule.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace engine {

REGISTER_COMPONENT(StandaloneInputModule)

void StandaloneInputModule::UpdateModule() {
  if (ShouldIgnoreEventsOnNoFocus()) {
    // Events are not sent without focus; a drag must not stay stuck on.
    if (hadFocus_) ReleaseDragInProgress();
    // Remembered so that the drags are released once per loss of focus, not on every update.
    hadFocus_ = false;
    return;
  }
  hadFocus_ = true;
  // The previous position is kept because ShouldActivateModule measures movement between the two.
  lastMousePosition_ = mousePosition_;
  mousePosition_ = Vector2(Input::mousePosition());
}

// Collects the records first, since the up, drop and end-drag handlers run inside the second loop
// and could change the map.
void StandaloneInputModule::ReleaseDragInProgress() {
  std::vector<std::shared_ptr<PointerEventData>> records;
  for (auto& [id, data] : pointerData()) records.push_back(data);
  for (auto& data : records) {
    if (data->pointerDrag && data->dragging) {
      Release(*data, data->pointerCurrentRaycast.gameObject.Get());
    }
  }
}

bool StandaloneInputModule::IsModuleSupported() {
  return forceModuleActive || Input::mousePresent() || Input::touchSupported();
}

bool StandaloneInputModule::ShouldActivateModule() {
  if (!BaseInputModule::ShouldActivateModule()) return false;
  if (forceModuleActive) return true;
  EventSystem* es = eventSystem();
  if (es && es->sendNavigationEvents && (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape))) {
    return true;
  }
  // Any movement at all is enough; there is no threshold here.
  Vector2 moved = mousePosition_ - lastMousePosition_;
  return moved.x * moved.x + moved.y * moved.y > 0.0f || Input::GetMouseButtonDown(0) || Input::touchCount() > 0;
}

void StandaloneInputModule::ActivateModule() {
  if (ShouldIgnoreEventsOnNoFocus()) return;
  // Making both positions equal discards movement from before activation.
  mousePosition_ = lastMousePosition_ = Vector2(Input::mousePosition());
  EventSystem* es = eventSystem();
  if (!es) return;
  GameObject* toSelect = es->currentSelectedGameObject();
  // An existing selection wins; the first-selected object is only the fallback.
  if (!toSelect) toSelect = es->firstSelectedGameObject.Get();
  es->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

// Drops the pointer records and click counts too, so no press or drag carries over into the next
// activation.
void StandaloneInputModule::DeactivateModule() { ClearSelection(); }

void StandaloneInputModule::Process() {
  if (ShouldIgnoreEventsOnNoFocus()) return;
  // Goes first because a selected object that uses the update event, as a text field might,
  // suppresses submit and cancel for this frame.
  bool usedEvent = SendUpdateEventToSelectedObject();
  // Any touch this frame keeps the mouse from being processed, so one tap is not handled twice.
  if (!ProcessTouchEvents() && Input::mousePresent()) ProcessMouseEvent();
  EventSystem* es = eventSystem();
  if (es && es->sendNavigationEvents && !usedEvent) SendSubmitEventToSelectedObject();
}

bool StandaloneInputModule::ProcessTouchEvents() {
  // A copy: handlers run while we walk, and must not disturb the walk.
  std::vector<Touch> touches = Input::touches();
  for (const Touch& touch : touches) {
    if (touch.type == TouchType::Indirect) continue;
    bool pressed = false, released = false;
    auto pointer = GetTouchPointerEventData(touch, pressed, released);
    ProcessTouchPress(*pointer, pressed, released);
    if (!released) {
      ProcessMove(*pointer);
      ProcessDrag(*pointer);
    } else {
      // Comes after the release events, so the click data saved for the finger's next tap is
      // complete.
      RemovePointerData(pointer);
    }
  }
  // Indirect touches send no events but still count here, so they hold off the mouse as well.
  return !touches.empty();
}

void StandaloneInputModule::Press(PointerEventData& pointerEvent, GameObject* currentOverGo) {
  pointerEvent.eligibleForClick = true;
  pointerEvent.delta = {0, 0};
  pointerEvent.dragging = false;
  pointerEvent.useDragThreshold = true;
  pointerEvent.pressPosition = pointerEvent.position;
  pointerEvent.pointerPressRaycast = pointerEvent.pointerCurrentRaycast;
  // Runs before the down event, so a selection made by a down handler is not cleared again.
  DeselectIfSelectionChanged(currentOverGo, pointerEvent);

  // Held as a Ref because the down handler may destroy the object, and it is needed again below.
  Ref<GameObject> over(currentOverGo);
  GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over.Get(), pointerEvent, ExecuteEvents::pointerDownHandler);
  // Nothing takes the down event: the click handler is still the one pressed.
  if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());

  float now = static_cast<float>(Time::unscaledTime());
  if (newPressed && newPressed == pointerEvent.lastPress()) {
    float sinceLast = now - pointerEvent.clickTime;
    // Measured from the previous press. With 0.3, presses of one object at 1.0 and 1.2 count 1 and
    // 2; another at 1.6 is 0.4 later and starts again at 1.
    pointerEvent.clickCount = sinceLast < multiClickTime ? pointerEvent.clickCount + 1 : 1;
  } else {
    pointerEvent.clickCount = 1;
  }
  pointerEvent.SetPointerPress(newPressed);
  pointerEvent.rawPointerPress = over;
  pointerEvent.clickTime = now;

  // Found separately from the pressed object: a button inside a scrolling list can take the press
  // while the list takes the drag.
  pointerEvent.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over.Get());
  if (GameObject* drag = pointerEvent.pointerDrag.Get()) {
    // Sent after the threshold flag was set to true, so a handler can turn it off and let the drag
    // begin on the first movement.
    ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::initializePotentialDrag);
  }
}

void StandaloneInputModule::Release(PointerEventData& pointerEvent, GameObject* currentOverGo) {
  Ref<GameObject> over(currentOverGo);
  ExecuteEvents::Execute(pointerEvent.pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler);
  // Looked up after the up event, whose handlers may have changed what is there. The click needs
  // the press and the release to resolve to the same handler; releasing over a child of it still
  // counts.
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
  if (pointerEvent.pointerPress() && pointerEvent.pointerPress() == clickHandler && pointerEvent.eligibleForClick) {
    ExecuteEvents::Execute(pointerEvent.pointerPress(), pointerEvent, ExecuteEvents::pointerClickHandler);
  } else if (pointerEvent.pointerDrag && pointerEvent.dragging) {
    // Drop goes to what is under the pointer, not to the dragged object, and comes before end-drag
    // while the drag state is still set.
    ExecuteEvents::ExecuteHierarchy(over.Get(), pointerEvent, ExecuteEvents::dropHandler);
  }
  pointerEvent.eligibleForClick = false;
  pointerEvent.SetPointerPress(nullptr);
  pointerEvent.rawPointerPress = nullptr;
  if (pointerEvent.pointerDrag && pointerEvent.dragging) {
    ExecuteEvents::Execute(pointerEvent.pointerDrag.Get(), pointerEvent, ExecuteEvents::endDragHandler);
  }
  // Cleared last, because the end-drag test above needs both fields.
  pointerEvent.dragging = false;
  pointerEvent.pointerDrag = nullptr;
}

// Both flags can be true in one frame; the press then runs in full before the release.
void StandaloneInputModule::ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released) {
  GameObject* currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject.Get();
  if (pressed) {
    // A finger appears where it lands: hover moves there before the down event.
    if (pointerEvent.pointerEnter.Get() != currentOverGo) HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    Press(pointerEvent, currentOverGo);
  }
  if (released) {
    Release(pointerEvent, pointerEvent.pointerCurrentRaycast.gameObject.Get());
    // A lifted finger hovers nothing.
    HandlePointerExitAndEnter(pointerEvent, nullptr);
  }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData& data) {
  PointerEventData& pointerEvent = *data.buttonData;
  GameObject* currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject.Get();
  if (data.PressedThisFrame()) Press(pointerEvent, currentOverGo);
  if (data.ReleasedThisFrame()) {
    // Read again because press handlers may have destroyed the object found above.
    currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject.Get();
    Release(pointerEvent, currentOverGo);
    // If the hover differs from the object under the pointer after release, going through null
    // gives a complete exit before the new enter.
    if (currentOverGo != pointerEvent.pointerEnter.Get()) {
      HandlePointerExitAndEnter(pointerEvent, nullptr);
      HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    }
  }
}

void StandaloneInputModule::ProcessMouseEvent(int id) {
  ProcessMouseButtons(id, currentFocused_, [this](MouseButtonEventData& data) { ProcessMousePress(data); });
}

// Does nothing without a selection. Both keys can act in one frame, and the selection is read
// again for cancel because a submit handler may have changed it. The result tells whether the
// shared event data was marked used.
bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
  EventSystem* es = eventSystem();
  if (!es || !es->currentSelectedGameObject()) return false;
  BaseEventData& data = GetBaseEventData();
  if (Input::GetKeyDown(KeyCode::Return)) {
    ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::submitHandler);
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::cancelHandler);
  }
  return data.used();
}

}  // namespace engine
