#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/events/PointerInputModule.h"

namespace Vexlo::HyperCasual {

/// The UI event system's input module for touch games: every touch, or the
/// mouse when there is none, becomes pointer events (enter and exit, down,
/// up, click with click counting, drag and drop, scroll) for the UI under
/// it. It sends no navigation or submit events and takes over only on
/// pointer activity. On a desktop it holds events back while the app lacks
/// the focus, and ends a drag in progress when the focus goes.
class MultiPointerInputModule : public engine::PointerInputModule {
 public:
  /// Presses of one object closer together than this (unscaled seconds) count up the click count.
  static constexpr float kMultiClickTime = 0.3f;

  /// The mouse position at the previous and at this module update.
  engine::Vector2 lastMousePosition{0, 0};
  engine::Vector2 mousePosition{0, 0};
  /// What the left mouse button's pointer was over at the last mouse pass.
  engine::Ref<engine::GameObject> currentFocusedObject;
  /// The record of the last press or release handled.
  std::shared_ptr<engine::PointerEventData> inputPointerEvent;

  bool IsModuleSupported() override;
  bool ShouldActivateModule() override;
  void ActivateModule() override;
  void DeactivateModule() override;
  void UpdateModule() override;
  void Process() override;

  engine::GameObject* GetCurrentFocusedObject() const { return currentFocusedObject.Get(); }

 protected:
  /// True if any touch exists this frame.
  bool ProcessTouchEvents();
  void ProcessTouchPress(const std::shared_ptr<engine::PointerEventData>& pointerEvent, bool pressed,
                         bool released);
  void ProcessMouseEvent(int id = 0);
  void ProcessMousePress(engine::MouseButtonEventData& data);

 private:
  void Press(const std::shared_ptr<engine::PointerEventData>& pointerEvent, engine::GameObject* currentOverGo,
             bool touch);
  void Release(const std::shared_ptr<engine::PointerEventData>& pointerEvent, engine::GameObject* currentOverGo,
               bool touch);
};

}  // namespace Vexlo::HyperCasual
