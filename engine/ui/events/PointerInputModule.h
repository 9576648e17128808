#pragma once
#include <functional>
#include <map>
#include <memory>

#include "engine/input/Input.h"
#include "engine/ui/events/BaseInputModule.h"

namespace engine {

/// A mouse button's record and what happened to it this frame.
struct MouseButtonEventData {
  PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::NotChanged;
  std::shared_ptr<PointerEventData> buttonData;
  bool PressedThisFrame() const {
    return buttonState == PointerEventData::FramePressState::Pressed ||
           buttonState == PointerEventData::FramePressState::PressedAndReleased;
  }
  bool ReleasedThisFrame() const {
    return buttonState == PointerEventData::FramePressState::Released ||
           buttonState == PointerEventData::FramePressState::PressedAndReleased;
  }
};

/// The three mouse buttons' records for one frame.
class MouseState {
 public:
  struct ButtonState {
    PointerEventData::InputButton button;
    MouseButtonEventData eventData;
  };
  MouseState();
  bool AnyPressesThisFrame() const;
  bool AnyReleasesThisFrame() const;
  ButtonState& GetButtonState(PointerEventData::InputButton button);
  void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState state,
                      std::shared_ptr<PointerEventData> data);

 private:
  std::vector<ButtonState> states_;
};

/// Base of pointer-driven input modules: keeps one event record per pointer
/// (each finger by its id, each mouse button by a negative id), fills it from
/// the frame's input with the ray casters' front hit, and does the hover
/// (enter/exit) and drag (threshold, begin, drag) processing. Press and
/// release handling is the concrete module's.
class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;
  static constexpr int kFakeTouchesId = -4;

  bool IsPointerOverGameObject(int pointerId) override;
  /// The records by pointer id (tools, debugging).
  const std::map<int, std::shared_ptr<PointerEventData>>& pointerData() const { return pointerData_; }

 protected:
  /// The record for `id`; with `create`, made when missing (`created` tells).
  std::shared_ptr<PointerEventData> GetPointerData(int id, bool create, bool* created = nullptr);
  void RemovePointerData(const std::shared_ptr<PointerEventData>& data);
  /// The finger's record updated for this frame, with whether it went down
  /// (or is new) and whether it went up or was cancelled this frame.
  std::shared_ptr<PointerEventData> GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
  static void CopyFromTo(const PointerEventData& from, PointerEventData& to);
  static PointerEventData::FramePressState StateForMouseButton(int buttonId);
  /// The mouse's three records updated for this frame (ray cast once, for the
  /// left button's record, and shared). `id` is reserved for modules that
  /// track several mice.
  virtual MouseState& GetMousePointerEventData(int id = 0);
  std::shared_ptr<PointerEventData> GetLastPointerEventData(int id);
  static bool ShouldStartDrag(Vector2 pressPosition, Vector2 currentPosition, float threshold, bool useDragThreshold);
  /// Hover follows the pointer's front hit.
  virtual void ProcessMove(PointerEventData& pointerEvent);
  /// Drag begins once the pointer has moved the threshold from its press;
  /// then the dragged object gets drag events, and a pressed object that is
  /// not the dragged one is let go (pointer-up, no click).
  virtual void ProcessDrag(PointerEventData& pointerEvent);
  /// One frame of the mouse: `focused` takes what the left button's pointer
  /// is over; each button's press and release go to the module's
  /// `processPress`, then the left button hovers, every button drags, and the
  /// wheel scrolls what the left button is over.
  void ProcessMouseButtons(int id, Ref<GameObject>& focused,
                           const std::function<void(MouseButtonEventData&)>& processPress);
  /// Releases every pointer's press and hover and clears the selection.
  void ClearSelection();
  /// Deselects the selected object when a press lands on something else.
  void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& pointerEvent);

 private:
  /// What a removed record knew about its last press, so a finger that taps
  /// again (fingers' records go at each release) still counts clicks.
  struct ClickHistory {
    Ref<GameObject> lastPress;
    float clickTime = 0;
    int clickCount = 0;
  };
  std::map<int, std::shared_ptr<PointerEventData>> pointerData_;
  std::map<int, ClickHistory> clickHistory_;
  MouseState mouseState_;
};

}  // namespace engine
