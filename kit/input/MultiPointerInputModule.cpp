/*
 * Turns touches, or the mouse when no touch exists, into UI pointer events. Process walks the
 * touches or mouse buttons and routes presses and releases to Press and Release, which both kinds
 * of input share; touches not yet released go on to move and drag handling. Press stores on the
 * pointer's record which objects were pressed and may be dragged, and Release reads these to
 * choose between click and drop before clearing them. UpdateModule tracks the mouse position and
 * finishes a running drag when the focus is lost.
 */
#include "kit/input/MultiPointerInputModule.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace Vexlo::HyperCasual {

using engine::ExecuteEvents::Execute;
using engine::ExecuteEvents::ExecuteHierarchy;
using engine::ExecuteEvents::GetEventHandler;
using engine::GameObject;
using engine::Input;
using engine::PointerEventData;
using engine::Ref;
using engine::Vector2;
namespace events = engine::ExecuteEvents;

REGISTER_COMPONENT(MultiPointerInputModule)

bool MultiPointerInputModule::IsModuleSupported() { return Input::mousePresent() || Input::touchSupported(); }

bool MultiPointerInputModule::ShouldActivateModule() {
  if (!PointerInputModule::ShouldActivateModule()) return false;
  // Movement between the last two UpdateModule calls; ActivateModule sets both positions equal, so
  // an old offset does not count.
  Vector2 moved = mousePosition - lastMousePosition;
  return Input::GetMouseButtonDown(0) || moved.x * moved.x + moved.y * moved.y > 0.0f || Input::touchCount() > 0;
}

void MultiPointerInputModule::ActivateModule() {
  if (ShouldIgnoreEventsOnNoFocus()) return;
  PointerInputModule::ActivateModule();
  mousePosition = lastMousePosition = Vector2(Input::mousePosition());
  engine::EventSystem* es = eventSystem();
  if (!es) return;
  GameObject* toSelect = es->currentSelectedGameObject();
  if (!toSelect) toSelect = es->firstSelectedGameObject.Get();
  es->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

void MultiPointerInputModule::DeactivateModule() {
  PointerInputModule::DeactivateModule();
  ClearSelection();
}

void MultiPointerInputModule::UpdateModule() {
  if (!ShouldIgnoreEventsOnNoFocus()) {
    lastMousePosition = mousePosition;
    mousePosition = Vector2(Input::mousePosition());
    return;
  }
  // Without the focus no events are sent, so a drag left running would
  // never end: let it go where it is.
  if (auto record = inputPointerEvent; record && record->pointerDrag && record->dragging) {
    // The local copy keeps the record alive and the reference passed here valid while handlers
    // run. Release stores the record in inputPointerEvent again, so the clearing below has to
    // follow it.
    Release(record, record->pointerCurrentRaycast.gameObject.Get(), false);
  }
  inputPointerEvent = nullptr;
}

void MultiPointerInputModule::Process() {
  if (ShouldIgnoreEventsOnNoFocus()) return;
  SendUpdateEventToSelectedObject();
  if (!ProcessTouchEvents() && Input::mousePresent()) ProcessMouseEvent(0);
}

bool MultiPointerInputModule::ProcessTouchEvents() {
  // A copy: handlers run during the walk and must not disturb it.
  std::vector<engine::Touch> touches = Input::touches();
  for (const engine::Touch& touch : touches) {
    // Skipped touches still count in the return value, so they too keep the mouse from being
    // processed.
    if (touch.type == engine::TouchType::Indirect) continue;
    bool pressed = false, released = false;
    auto pointer = GetTouchPointerEventData(touch, pressed, released);
    ProcessTouchPress(pointer, pressed, released);
    if (released) {
      // The record is dropped only after Release has sent its events from it.
      RemovePointerData(pointer);
    } else {
      ProcessMove(*pointer);
      ProcessDrag(*pointer);
    }
  }
  return !touches.empty();
}

void MultiPointerInputModule::ProcessTouchPress(const std::shared_ptr<PointerEventData>& pointerEvent, bool pressed,
                                                bool released) {
  if (pressed) Press(pointerEvent, pointerEvent->pointerCurrentRaycast.gameObject.Get(), true);
  if (released) Release(pointerEvent, pointerEvent->pointerCurrentRaycast.gameObject.Get(), true);
}

void MultiPointerInputModule::ProcessMousePress(engine::MouseButtonEventData& data) {
  const auto& pointerEvent = data.buttonData;
  if (data.PressedThisFrame()) Press(pointerEvent, pointerEvent->pointerCurrentRaycast.gameObject.Get(), false);
  if (data.ReleasedThisFrame()) Release(pointerEvent, pointerEvent->pointerCurrentRaycast.gameObject.Get(), false);
}

void MultiPointerInputModule::Press(const std::shared_ptr<PointerEventData>& record, GameObject* currentOverGo,
                                    bool touch) {
  PointerEventData& r = *record;
  Ref<GameObject> over(currentOverGo);
  // HiddenCommand::Raycast reads this flag to notice a press; Release clears it again.
  r.eligibleForClick = true;
  r.useDragThreshold = true;
  r.dragging = false;
  r.delta = {0, 0};
  r.pressPosition = r.position;
  r.pointerPressRaycast = r.pointerCurrentRaycast;
  DeselectIfSelectionChanged(over.Get(), r);

  // A finger appears where it lands: hover moves there before the down event.
  if (touch && r.pointerEnter.Get() != over.Get()) HandlePointerExitAndEnter(r, over.Get());

  GameObject* newPressed = ExecuteHierarchy(over.Get(), r, events::pointerDownHandler);
  // Nothing takes the down event: the click handler still counts as pressed.
  if (!newPressed) newPressed = GetEventHandler<engine::IPointerClickHandler>(over.Get());

  float now = static_cast<float>(engine::Time::unscaledTime());
  // Compared before clickTime is overwritten below. Each press renews the time, so presses of one
  // object at 10.0, 10.25 and 10.5 s count 1, 2, 3, though the first and last are 0.5 s apart; a
  // longer gap than the limit restarts the count at 1.
  if (newPressed && newPressed == r.lastPress() && now - r.clickTime < kMultiClickTime) {
    ++r.clickCount;
  } else {
    r.clickCount = 1;
  }
  r.clickTime = now;
  r.SetPointerPress(newPressed);

  r.rawPointerPress = over;
  // Looked up separately from the pressed object, so a button inside a scrolling list can take the
  // click while the list takes the drag.
  r.pointerDrag = Ref<GameObject>(GetEventHandler<engine::IDragHandler>(over.Get()));
  if (GameObject* drag = r.pointerDrag.Get()) Execute(drag, r, events::initializePotentialDrag);

  inputPointerEvent = record;
}

void MultiPointerInputModule::Release(const std::shared_ptr<PointerEventData>& record, GameObject* currentOverGo,
                                      bool touch) {
  PointerEventData& r = *record;
  Ref<GameObject> over(currentOverGo);
  Execute(r.pointerPress(), r, events::pointerUpHandler);

  GameObject* clickHandler = GetEventHandler<engine::IPointerClickHandler>(over.Get());
  // A click needs the release to resolve to the handler that was pressed. Otherwise a running drag
  // is offered as a drop to what lies below; one release never yields both.
  if (r.pointerPress() && r.pointerPress() == clickHandler && r.eligibleForClick) {
    Execute(r.pointerPress(), r, events::pointerClickHandler);
  } else if (r.pointerDrag && r.dragging) {
    ExecuteHierarchy(over.Get(), r, events::dropHandler);
  }

  // Cleared only after up, click and drop, whose handlers can still read the pressed object from
  // the record. pointerDrag and dragging last until the end-drag event, which therefore follows
  // the drop.
  r.eligibleForClick = false;
  r.SetPointerPress(nullptr);
  r.rawPointerPress = nullptr;
  if (r.pointerDrag && r.dragging) Execute(r.pointerDrag.Get(), r, events::endDragHandler);
  r.pointerDrag = nullptr;
  r.dragging = false;

  if (touch) {
    // A lifted finger hovers nothing. Every object it entered gets its exit,
    // not only the lowest handler, so no parent is left believing it is hovered.
    HandlePointerExitAndEnter(r, nullptr);
  } else if (over.Get() != r.pointerEnter.Get()) {
    // The mouse still points somewhere after a release, so hover moves to the object now below
    // instead of ending.
    HandlePointerExitAndEnter(r, over.Get());
  }

  inputPointerEvent = record;
}

void MultiPointerInputModule::ProcessMouseEvent(int id) {
  ProcessMouseButtons(id, currentFocusedObject,
                      [this](engine::MouseButtonEventData& data) { ProcessMousePress(data); });
}

}  // namespace Vexlo::HyperCasual
