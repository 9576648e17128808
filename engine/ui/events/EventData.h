#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class BaseRaycaster;
class BaseInputModule;
class EventSystem;

/// One object found under a screen point by a ray caster.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<BaseRaycaster> module;
  float distance = 0;
  /// Position of the hit in the caster's own list (the order it found them in).
  float index = 0;
  /// Draw depth within the caster: higher is in front.
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition{0, 0, 0};
  Vector3 worldNormal{0, 0, 0};
  Vector2 screenPosition{0, 0};
  int displayIndex = 0;

  bool isValid() const;
  void Clear() { *this = RaycastResult{}; }
};

/// The record every event handler receives; `used` lets a handler say it took it.
class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}
  virtual ~BaseEventData() = default;

  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  EventSystem* eventSystem() const { return eventSystem_; }
  BaseInputModule* currentInputModule() const;
  GameObject* selectedObject() const;
  void SetSelectedObject(GameObject* object) const;

 private:
  EventSystem* eventSystem_;
  bool used_ = false;
};

/// Everything known about one pointer (a finger or a mouse button) across
/// frames: where it is and was pressed, what it entered, pressed and drags.
/// Object fields are weak handles: a destroyed object reads as null.
class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };
  enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

  using BaseEventData::BaseEventData;

  int pointerId = 0;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};
  InputButton button = InputButton::Left;

  /// The object the pointer is over (the lowest that received pointer-enter).
  Ref<GameObject> pointerEnter;
  /// Every object that has received pointer-enter and not yet pointer-exit.
  std::vector<Ref<GameObject>> hovered;
  /// The object that received pointer-down (or the click handler under the press).
  GameObject* pointerPress() const { return pointerPress_.Get(); }
  /// Setting a new pressed object remembers the old one as lastPress.
  void SetPointerPress(GameObject* object);
  GameObject* lastPress() const { return lastPress_.Get(); }
  /// The object under the press, whether or not it handles anything.
  Ref<GameObject> rawPointerPress;
  /// The object receiving drag events.
  Ref<GameObject> pointerDrag;

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  bool eligibleForClick = false;
  int clickCount = 0;
  /// Unscaled time of the last press.
  float clickTime = 0;
  bool useDragThreshold = true;
  bool dragging = false;

  bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.0f; }
  bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0.0f; }
  Vector3 worldPosition() const { return pointerCurrentRaycast.worldPosition; }
  std::string ToString() const;

 private:
  friend class PointerInputModule;  // carries click history across a finger's records
  Ref<GameObject> pointerPress_;
  Ref<GameObject> lastPress_;
};

}  // namespace engine
