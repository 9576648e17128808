/*
 * Keeps the pointer records that persist between frames and turns raw mouse and touch input into
 * hover, drag and scroll events. A record is fetched by id, refreshed with position, delta and the
 * front ray cast hit, and then handed to press, move and drag processing in that order. Drag
 * processing depends on the press position and drag target that press handling stored in the same
 * record. When a finger's record is removed, its click data moves to a history that the next
 * record with that id takes over. Ray casts share one result cache, emptied after each use.
 */
#include "engine/ui/events/PointerInputModule.h"

#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace engine {

using FramePressState = PointerEventData::FramePressState;
using InputButton = PointerEventData::InputButton;

// All three exist from the start, so references to them stay valid.
MouseState::MouseState()
    : states_{{InputButton::Left, {}}, {InputButton::Right, {}}, {InputButton::Middle, {}}} {}

// A button pressed and released within one frame counts here and in the release check as well.
bool MouseState::AnyPressesThisFrame() const {
  for (auto& s : states_) {
    if (s.eventData.PressedThisFrame()) return true;
  }
  return false;
}

bool MouseState::AnyReleasesThisFrame() const {
  for (auto& s : states_) {
    if (s.eventData.ReleasedThisFrame()) return true;
  }
  return false;
}

// Adds an entry for a button it does not find. Such a push_back could reallocate the list and
// invalidate references callers still hold, as ProcessMouseButtons does; the three preset buttons
// never reach it.
MouseState::ButtonState& MouseState::GetButtonState(InputButton button) {
  for (auto& s : states_) {
    if (s.button == button) return s;
  }
  states_.push_back({button, {}});
  return states_.back();
}

void MouseState::SetButtonState(InputButton button, FramePressState state, std::shared_ptr<PointerEventData> data) {
  ButtonState& s = GetButtonState(button);
  s.eventData.buttonState = state;
  s.eventData.buttonData = std::move(data);
}

// Returns null only when the record is missing and `create` is false. The flag is cleared first,
// so callers can rely on it on every path.
std::shared_ptr<PointerEventData> PointerInputModule::GetPointerData(int id, bool create, bool* created) {
  if (created) *created = false;
  if (auto it = pointerData_.find(id); it != pointerData_.end()) return it->second;
  if (!create) return nullptr;
  auto data = std::make_shared<PointerEventData>(eventSystem());
  data->pointerId = id;
  // Click history is handed over once: the new record now owns it, and RemovePointerData writes a
  // fresh entry when that record goes.
  if (auto h = clickHistory_.find(id); h != clickHistory_.end()) {
    data->lastPress_ = h->second.lastPress;
    data->clickTime = h->second.clickTime;
    data->clickCount = h->second.clickCount;
    clickHistory_.erase(h);
  }
  pointerData_[id] = data;
  if (created) *created = true;
  return data;
}

void PointerInputModule::RemovePointerData(const std::shared_ptr<PointerEventData>& data) {
  if (!data) return;
  auto it = pointerData_.find(data->pointerId);
  // The identity check keeps a stale pointer from removing a newer record stored under the same
  // id.
  if (it == pointerData_.end() || it->second != data) return;
  // A press still held takes priority; after a release it is already null, so the last press is
  // remembered instead.
  GameObject* last = data->pointerPress() ? data->pointerPress() : data->lastPress();
  clickHistory_[data->pointerId] = {Ref<GameObject>(last), data->clickTime, data->clickCount};
  pointerData_.erase(it);
}

std::shared_ptr<PointerEventData> PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                                             bool& released) {
  bool created = false;
  auto data = GetPointerData(touch.fingerId, true, &created);
  data->Reset();
  // A finger first seen in a later phase still counts as pressed, so it gets its down event even
  // if Began was missed.
  pressed = created || touch.phase == TouchPhase::Began;
  released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
  if (created) data->position = touch.position;
  // The delta must be taken before the position is overwritten. A finger going from (100, 50) to
  // (104, 50) gives (4, 0); a new press gives zero.
  data->delta = pressed ? Vector2(0, 0) : touch.position - data->position;
  data->position = touch.position;
  data->button = InputButton::Left;
  if (touch.phase == TouchPhase::Canceled) {
    // With no hit, a cancelled touch finds no click or drop target on release, though the pressed
    // object still gets its up event.
    data->pointerCurrentRaycast.Clear();
  } else if (EventSystem* es = eventSystem()) {
    es->RaycastAll(*data, raycastResultCache);
    data->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache);
    raycastResultCache.clear();
  }
  return data;
}

// Copies only what the buttons share. Press, drag and click fields stay out, so each button keeps
// its own press and drag target.
void PointerInputModule::CopyFromTo(const PointerEventData& from, PointerEventData& to) {
  to.position = from.position;
  to.delta = from.delta;
  to.scrollDelta = from.scrollDelta;
  to.pointerCurrentRaycast = from.pointerCurrentRaycast;
  to.pointerEnter = from.pointerEnter;
}

FramePressState PointerInputModule::StateForMouseButton(int buttonId) {
  bool pressed = Input::GetMouseButtonDown(buttonId);
  bool released = Input::GetMouseButtonUp(buttonId);
  // Checked first because either single test would also match and lose half of a quick click.
  if (pressed && released) return FramePressState::PressedAndReleased;
  if (pressed) return FramePressState::Pressed;
  if (released) return FramePressState::Released;
  return FramePressState::NotChanged;
}

MouseState& PointerInputModule::GetMousePointerEventData(int /*id*/) {
  bool created = false;
  auto left = GetPointerData(kMouseLeftId, true, &created);
  left->Reset();
  Vector2 position(Input::mousePosition());
  // A new record starts at the mouse, so its first delta is zero and not a jump from the default
  // position.
  if (created) left->position = position;
  left->delta = position - left->position;
  left->position = position;
  left->scrollDelta = Input::mouseScrollDelta();
  left->button = InputButton::Left;
  if (EventSystem* es = eventSystem()) {
    es->RaycastAll(*left, raycastResultCache);
    left->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache);
    raycastResultCache.clear();
  }

  auto right = GetPointerData(kMouseRightId, true);
  right->Reset();
  // Copying after the ray cast gives the right and middle buttons the same hit without casting
  // again.
  CopyFromTo(*left, *right);
  right->button = InputButton::Right;

  auto middle = GetPointerData(kMouseMiddleId, true);
  middle->Reset();
  CopyFromTo(*left, *middle);
  middle->button = InputButton::Middle;

  mouseState_.SetButtonState(InputButton::Left, StateForMouseButton(0), left);
  mouseState_.SetButtonState(InputButton::Right, StateForMouseButton(1), right);
  mouseState_.SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
  return mouseState_;
}

std::shared_ptr<PointerEventData> PointerInputModule::GetLastPointerEventData(int id) {
  return GetPointerData(id, false);
}

// An id without a record, such as a lifted finger's, gives false; asking never creates one.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) {
  auto data = GetLastPointerEventData(pointerId);
  return data && data->pointerEnter;
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPosition, Vector2 currentPosition, float threshold,
                                         bool useDragThreshold) {
  if (!useDragThreshold) return true;
  Vector2 d = pressPosition - currentPosition;
  // Compares squares to avoid a square root. With threshold 10, a move of (6, 8) gives 36 + 64 =
  // 100, which reaches 100 and starts the drag.
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

void PointerInputModule::ProcessMove(PointerEventData& pointerEvent) {
  HandlePointerExitAndEnter(pointerEvent, pointerEvent.pointerCurrentRaycast.gameObject.Get());
}

void PointerInputModule::ProcessDrag(PointerEventData& pointerEvent) {
  // A pointer that rests sends no drag events, even in the middle of a drag.
  if (!pointerEvent.IsPointerMoving() || !pointerEvent.pointerDrag) return;
  EventSystem* es = eventSystem();
  float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
  if (!pointerEvent.dragging &&
      ShouldStartDrag(pointerEvent.pressPosition, pointerEvent.position, threshold, pointerEvent.useDragThreshold)) {
    ExecuteEvents::Execute(pointerEvent.pointerDrag.Get(), pointerEvent, ExecuteEvents::beginDragHandler);
    pointerEvent.dragging = true;
  }
  if (!pointerEvent.dragging) return;
  // Runs once per drag in practice, since the press is null afterwards and up then has no target.
  // An object that is both pressed and dragged keeps its press and may still be clicked on
  // release.
  if (pointerEvent.pointerPress() != pointerEvent.pointerDrag.Get()) {
    ExecuteEvents::Execute(pointerEvent.pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler);
    pointerEvent.eligibleForClick = false;
    pointerEvent.SetPointerPress(nullptr);
    pointerEvent.rawPointerPress = nullptr;
  }
  // Begin-drag may have destroyed the target.
  if (GameObject* drag = pointerEvent.pointerDrag.Get()) {
    ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::dragHandler);
  }
}

void PointerInputModule::ProcessMouseButtons(int id, Ref<GameObject>& focused,
                                             const std::function<void(MouseButtonEventData&)>& processPress) {
  MouseState& mouse = GetMousePointerEventData(id);
  auto& left = mouse.GetButtonState(InputButton::Left).eventData;
  // Taken before any handler runs, so it shows what was under the pointer at the start of the
  // frame.
  focused = left.buttonData->pointerCurrentRaycast.gameObject;

  // Press goes before move and drag because it sets the drag target and press position that
  // ProcessDrag reads. Only the left record is moved, so hover events are not sent three times.
  processPress(left);
  ProcessMove(*left.buttonData);
  ProcessDrag(*left.buttonData);

  auto& right = mouse.GetButtonState(InputButton::Right).eventData;
  processPress(right);
  ProcessDrag(*right.buttonData);
  auto& middle = mouse.GetButtonState(InputButton::Middle).eventData;
  processPress(middle);
  ProcessDrag(*middle.buttonData);

  Vector2 scroll = left.buttonData->scrollDelta;
  if (!Mathf::Approximately(scroll.x * scroll.x + scroll.y * scroll.y, 0.0f)) {
    GameObject* over = left.buttonData->pointerCurrentRaycast.gameObject.Get();
    // A null result, when nothing under the pointer scrolls, is harmless: ExecuteHierarchy then
    // has an empty chain.
    GameObject* scrollHandler = ExecuteEvents::GetEventHandler<IScrollHandler>(over);
    ExecuteEvents::ExecuteHierarchy(scrollHandler, *left.buttonData, ExecuteEvents::scrollHandler);
  }
}

void PointerInputModule::ClearSelection() {
  BaseEventData& base = GetBaseEventData();
  // Exit handlers run during this loop, so it walks a copy; the shared pointers keep each record
  // alive even if the map changes.
  auto records = pointerData_;
  for (auto& [id, data] : records) HandlePointerExitAndEnter(*data, nullptr);
  pointerData_.clear();
  clickHistory_.clear();
  if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr, &base);
}

void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& pointerEvent) {
  EventSystem* es = eventSystem();
  if (!es) return;
  // Compares the nearest ancestor that can be selected, not the object hit: pressing a label
  // inside the selected button keeps the selection. Pressing something with no such ancestor gives
  // null and clears it.
  GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (selectHandler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &pointerEvent);
}

}  // namespace engine
