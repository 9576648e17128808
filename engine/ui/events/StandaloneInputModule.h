#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/events/PointerInputModule.h"

namespace engine {

/// The default module: every touch, or the mouse when there is none, becomes
/// pointer events (enter and exit, down, up, click with click counting,
/// drag and drop, scroll); Return and Escape submit and cancel on the
/// selected object. Without the app's focus it sends nothing, and a drag in
/// progress is ended where the pointer is.
class StandaloneInputModule : public PointerInputModule {
 public:
  /// Run even without pointer activity.
  bool forceModuleActive = false;
  /// Presses of one object closer together than this (unscaled seconds) count up the click count.
  float multiClickTime = 0.3f;
  REFLECT(forceModuleActive, multiClickTime)

  void UpdateModule() override;
  bool IsModuleSupported() override;
  bool ShouldActivateModule() override;
  void ActivateModule() override;
  void DeactivateModule() override;
  void Process() override;

  GameObject* currentFocusedGameObject() const { return currentFocused_.Get(); }

 protected:
  bool ProcessTouchEvents();
  void ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released);
  void ProcessMouseEvent(int id = 0);
  void ProcessMousePress(MouseButtonEventData& data);
  /// The press half shared by touches and mouse buttons.
  void Press(PointerEventData& pointerEvent, GameObject* currentOverGo);
  /// Up, then click or drop, then end-drag.
  void Release(PointerEventData& pointerEvent, GameObject* currentOverGo);
  bool SendSubmitEventToSelectedObject();

 private:
  void ReleaseDragInProgress();

  Vector2 lastMousePosition_{0, 0};
  Vector2 mousePosition_{0, 0};
  Ref<GameObject> currentFocused_;
  bool hadFocus_ = true;
};

}  // namespace engine
