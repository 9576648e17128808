#pragma once
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/events/EventData.h"

namespace engine {

class EventSystem;

/// Turns input into UI events for the event system on the same object. The
/// event system asks each frame which module should run (the first that is
/// supported and wants to), updates them all, and lets the current one Process.
class BaseInputModule : public Behaviour {
 public:
  /// The frame's event delivery.
  virtual void Process() = 0;
  /// Whether this module wants to take over now; by default while it is active.
  virtual bool ShouldActivateModule() { return isActiveAndEnabled(); }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  /// Called every frame for every module, current or not.
  virtual void UpdateModule() {}
  virtual bool IsModuleSupported() { return true; }
  virtual bool IsPointerOverGameObject(int /*pointerId*/) { return false; }

  /// Whether events are held back because the app lacks the input focus. On
  /// a desktop a click that brings the window forward was meant for the
  /// window, not for the UI under it; a phone app always has the focus.
  bool ShouldIgnoreEventsOnNoFocus() const;
  /// Whether this build runs on a desktop system (focus comes and goes).
  static bool IsDesktopPlatform();

  /// The event system on this object; null when there is none.
  EventSystem* eventSystem() const;

  /// The first hit that names an object (hits arrive sorted, front first).
  static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
  /// The nearest object that is `a` or an ancestor of it and `b` or an ancestor of it.
  static GameObject* FindCommonRoot(GameObject* a, GameObject* b);

 protected:
  /// Moves the pointer's hover from what it entered to `newEnterTarget`:
  /// exit to the objects left (up to the common ancestor), enter to the ones
  /// entered, keeping `hovered` in step. A null target exits everything.
  void HandlePointerExitAndEnter(PointerEventData& currentPointerData, GameObject* newEnterTarget);
  /// A reusable plain record for selection events.
  BaseEventData& GetBaseEventData();
  /// Update-selected to the selected object; true if a handler used it.
  bool SendUpdateEventToSelectedObject();

  std::vector<RaycastResult> raycastResultCache;

 private:
  std::unique_ptr<BaseEventData> baseEventData_;
};

}  // namespace engine
