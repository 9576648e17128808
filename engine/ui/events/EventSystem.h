#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/events/EventData.h"

namespace engine {

class BaseInputModule;

/// The hub of UI input: asks every ray caster what lies under a pointer,
/// keeps the selected object, and once per frame lets one input module (a
/// component on the same object) turn input into events. The UI system ticks
/// the current event system at frame start, after input is read.
class EventSystem : public Behaviour {
 public:
  EventSystem();
  ~EventSystem() override;

  Ref<GameObject> firstSelectedGameObject;
  /// How far (pixels) a pressed pointer moves before a drag begins.
  int pixelDragThreshold = 10;
  bool sendNavigationEvents = true;
  REFLECT(firstSelectedGameObject, pixelDragThreshold, sendNavigationEvents)

  /// The event system in charge: the one made current, else the first
  /// active one; null when there is none.
  static EventSystem* current();
  static void SetCurrent(EventSystem* eventSystem);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Sends deselect to the old and select to the new object.
  void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer = nullptr);
  bool alreadySelecting() const { return selecting_; }
  BaseInputModule* currentInputModule() const;
  bool isFocused() const;

  /// Every active caster's hits under eventData.position, front first:
  /// caster priority, then sorting layer and order, depth, distance, and the
  /// order they were found in.
  void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
  static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);
  /// Whether the pointer (the left mouse button's by default) is over a UI object.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  /// The active, enabled input modules on this object, in component order.
  std::vector<BaseInputModule*> Modules() const;
  /// One frame: update the modules, pick the one to use, and process it.
  void Tick();
  /// Ticks the current event system, if any (the UI system's frame hook).
  static void TickCurrent();

 private:
  void ChangeEventModule(BaseInputModule* module);

  Ref<GameObject> selected_;
  Ref<BaseInputModule> module_;
  bool selecting_ = false;
  long long lastTickFrame_ = -1;
};

}  // namespace engine
